/*
 * Produces data lines of a time stamp followed by separated values, each depending only on the
 * options, the line index and the seed, and writes them to a file. generatedLine takes its time
 * from generatedTime and its values from generatedValue. writeDataFile gathers lines into pieces
 * of about one megabyte, passes them to an atomic file writer, stops at the first failed write and
 * commits only after every write succeeded.
 */
#include "datagen.h"

#include "platform/atomic_file.h"

#include <cstdio>
#include <cstdlib>

namespace vorn::viewer {

std::string generatedValue(int column, std::int64_t line, std::uint32_t seed) {
    // A slow wave plus a hashed wobble, in hundredths, within -200.00 .. 200.00.
    std::uint64_t h = std::uint64_t(line) * 2654435761u + std::uint64_t(column) * 40503u + seed;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    std::int64_t wave = ((line / 50 + column * 97) % 2000) - 1000;  // -1000..999 hundredths
    std::int64_t v = wave * 10 + std::int64_t(h % 2001) - 1000;     // -11000..10990
    // The sign is written on its own because v = -50 would otherwise print as "0.50": -50 / 100 is
    // 0.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", v < 0 ? "-" : "", (long long)(std::llabs(v) / 100),
                  (long long)(std::llabs(v) % 100));
    return buf;
}

TimeStamp generatedTime(const GenOptions& o, std::int64_t line) {
    TimeStamp start = o.start;
    // The default start applies only to forms that carry a date; TimeOnly starts at midnight, and
    // the year is counted from 2000.
    if (start == 0 && o.form != StampForm::TimeOnly) start = toTimeStamp({8, 3, 5, 14, 7, 9, 0});
    // Continuation lines share their second with the line before them.
    std::int64_t i = line;
    if (o.continuationEvery > 0) i = line - line / o.continuationEvery;
    TimeStamp t = start + i * o.stepMs;
    if (o.milliseconds) t += (line * 37) % 1000 - t % 1000;
    return t;
}

std::string generatedLine(const GenOptions& o, std::int64_t line) {
    std::string s;
    s.reserve(128);
    TimeStamp t = generatedTime(o, line);
    DateParts p = toDateParts(t);
    char buf[64];
    bool continuation = o.continuationEvery > 0 && line > 0 && line % o.continuationEvery == 0;
    if (continuation) {
        // A continuation line starts with its milliseconds alone, such as "074:".
        std::snprintf(buf, sizeof buf, "%03d:", p.millisecond);
        s += buf;
    } else {
        switch (o.form) {
        case StampForm::YearFirst:
            std::snprintf(buf, sizeof buf, "%04d:%02d:%02d %02d:%02d:%02d", 2000 + p.year, p.month, p.day, p.hour,
                          p.minute, p.second);
            break;
        case StampForm::DayFirst:
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, 2000 + p.year, p.hour,
                          p.minute, p.second);
            break;
        case StampForm::MonthFirst:
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", p.month, p.day, 2000 + p.year, p.hour,
                          p.minute, p.second);
            break;
        case StampForm::TimeOnly:
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
            break;
        }
        s += buf;
        if (o.milliseconds) {
            std::snprintf(buf, sizeof buf, ":%03d", p.millisecond);
            s += buf;
        }
    }
    int columns = o.columns;
    // In mixed mode the second half drops the last column, but never the only one.
    if (o.mixed && line >= o.lines / 2 && columns > 1) --columns;
    static const char* const kNames[] = {"temp", "hum", "press", "volt", "flow", "level", "wind", "rain"};
    for (int c = 0; c < columns; ++c) {
        if (o.names) {
            s += o.separator;
            // Names beyond the eighth are "ch8", "ch9" and so on.
            if (c < 8) s += kNames[c];
            else
                s += "ch" + std::to_string(c);
            // The name ends in '=' and forms its own field, so the value follows after another
            // separator.
            s += '=';
        }
        s += o.separator;
        s += generatedValue(c, line, o.seed);
    }
    return s;
}

bool writeDataFile(const std::string& path, const GenOptions& o, std::string* error) {
    AtomicFileWriter file;
    AtomicWriteResult r = file.open(path);
    if (!r.ok) {
        if (error) *error = "cannot create " + path;
        return false;
    }
    std::string piece;
    for (std::int64_t i = 0; i < o.lines && r.ok; ++i) {
        piece += generatedLine(o, i);
        piece += '\n';
        // The buffer is handed over once it reaches 1 MiB, which keeps memory bounded for any line
        // count.
        if (piece.size() >= (1u << 20)) {
            r = file.write(piece);
            piece.clear();
        }
    }
    // The last partial piece is written, and the file is committed only if every write succeeded.
    if (r.ok) r = file.write(piece);
    if (r.ok) r = file.commit();
    if (!r.ok) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace vorn::viewer
