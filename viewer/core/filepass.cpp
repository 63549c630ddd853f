/*
 * Reads the data file for a period in one forward pass. openAt opens the file and seeks to the
 * overview slot at or before a time, handing back that slot's time as the base for continuation
 * lines. Each line then goes through parseStampedLine, and addLine splits it once and feeds the
 * columns' numeric fields into per-column accumulators. readPixelTable groups those accumulators
 * by pixel column into a slot table, exportCsv writes each line as a CSV row, and
 * parseTimeArgument turns user text into a time stamp.
 */
#include "filepass.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "fields.h"
#include "linereader.h"
#include "stampparser.h"
#include "texts.h"

namespace vorn::viewer {
namespace {

// The highest field index any column reads, 0 for an empty list; callers add one and pass it as
// maxFields, so splitting stops right after the last field needed and that field is still
// complete.
int maxFieldIndex(const ColumnList& cols) {
    int m = 0;
    for (const auto& c : cols) m = std::max(m, c.fieldIndex);
    return m;
}

// Opens the file at the overview slot at or before `start` (its time is the base of continuation
// lines); the whole file without an overview.
bool openAt(LineReader& file, const DataFileState& data, TimeStamp start, TimeStamp& base, std::string& error) {
    if (!file.open(data.path)) {
        error = vdFormat("VdErrOpen", data.path.c_str());
        return false;
    }
    base = 0;
    // Without an overview the reader stays at the start of the file and the base time stays 0.
    if (data.overview && data.overview->count() > 0) {
        SlotRef ref = slotLookupStart(*data.overview, start);
        file.seek(ref.position);
        base = ref.time;
    }
    return true;
}

// Adds the values of one line to the accumulators.
void addLine(std::string_view line, std::size_t rest, char separator, const ColumnList& cols, FieldSpan* fields,
             int maxField, Accumulator* acc) {
    // Only the first nf spans are filled, so the k < nf check keeps a short line from reading
    // unset spans; a missing or non-numeric field adds nothing to that column.
    int nf = splitFields(line, rest, separator, fields, maxField);
    // Only the first kMaxColumns columns have an accumulator.
    for (std::size_t c = 0; c < cols.size() && c < std::size_t(kMaxColumns); ++c) {
        int k = cols[c].fieldIndex;
        double v = 0;
        if (k < nf && readValue(line.substr(fields[k].start, fields[k].length), separator, v)) acc[c].add(v);
    }
}

}  // namespace

std::shared_ptr<SlotTable> readPixelTable(const DataFileState& data, const ColumnList& columns, const PlotLayout& l,
                                          const ViewState& v, std::string& error) {
    const int ncols = std::min<int>(int(columns.size()), kMaxColumns);
    const int width = std::max(1, l.plotWidth);
    // Clamping lets a pixel index run from 0 to width inclusive, which is width + 1 slots; the
    // line before and the line after add two more. Example: width 1000 gives 1003 slots. A table
    // that could not allocate reports capacity 0.
    auto table = std::make_shared<SlotTable>(width + 3, ncols, false);
    if (table->capacity() == 0) {
        error = vdText("VdErrMemory");
        return nullptr;
    }
    LineReader file;
    TimeStamp time = 0;
    // From a slot before the period, so that the line before it is read too.
    if (!openAt(file, data, v.viewStart - 1, time, error)) return nullptr;
    StampReader reader;
    reader.separator = data.separator;
    reader.dateOrder = data.dateOrder;
    const int maxField = maxFieldIndex(columns) + 1;
    std::vector<FieldSpan> fields(std::size_t(maxField) + 1);
    const TimeStamp viewEnd = v.viewStart + v.viewSpan;

    // before holds only the latest line seen before the period, since it is reset for each one;
    // acc gathers the lines of the current pixel column.
    Accumulator before[kMaxColumns], acc[kMaxColumns];
    TimeStamp beforeTime = 0, accTime = 0;
    bool haveBefore = false, haveAcc = false, beforeStored = false;
    int pixel = -1;
    // Appending then resetting lets the same accumulators be reused for the next slot.
    auto store = [&](TimeStamp t, Accumulator* a) {
        table->append(t, 0, a);
        for (int c = 0; c < ncols; ++c) a[c].reset();
    };
    std::string_view line;
    while (file.next(line)) {
        std::size_t rest = 0;
        // Lines whose stamp does not parse are skipped and contribute nothing.
        if (!parseStampedLine(reader, line, time, rest)) continue;
        if (time < v.viewStart) {  // the nearest line before the period
            for (int c = 0; c < ncols; ++c) before[c].reset();
            addLine(line, rest, reader.separator, columns, fields.data(), maxField, before);
            beforeTime = time;
            haveBefore = true;
            continue;
        }
        // The line before is stored as soon as the first line of the period arrives, so it is the
        // first slot and slot times stay increasing.
        if (!beforeStored) {
            beforeStored = true;
            if (haveBefore) store(beforeTime, before);
        }
        // A line exactly at viewEnd still belongs to the period. The first later line flushes the
        // open pixel column, is stored as a slot of its own, and ends the read.
        if (time > viewEnd) {  // the nearest line after it ends the pass
            if (haveAcc) store(accTime, acc);
            haveAcc = false;
            addLine(line, rest, reader.separator, columns, fields.data(), maxField, acc);
            store(time, acc);
            break;
        }
        // The pixel column whose interval [pixelTime(i), pixelTime(i + 1)) holds the line.
        int i = 0;
        if (v.viewSpan > 0) {
            // Estimates the column by proportion, then corrects it with pixelTime so that
            // pixelTime(i) <= time < pixelTime(i + 1). The 128-bit product avoids overflow.
            // Example: width 1000, span 2000 and an offset of 500 give 250 before correction. A
            // zero span puts every line in column 0.
            i = int(std::clamp<__int128>(__int128(time - v.viewStart) * width / v.viewSpan, 0, width));
            while (i < width && pixelTime(l, v, i + 1) <= time) ++i;
            while (i > 0 && pixelTime(l, v, i) > time) --i;
        }
        // A line in a new pixel column closes the previous slot; lines of the same column add to
        // one slot, which takes the time of its last line.
        if (i != pixel && haveAcc) {
            store(accTime, acc);
            haveAcc = false;
        }
        pixel = i;
        addLine(line, rest, reader.separator, columns, fields.data(), maxField, acc);
        accTime = time;
        haveAcc = true;
    }
    // When the file ends before the period starts, the line before is stored alone.
    if (!beforeStored && haveBefore) store(beforeTime, before);
    if (haveAcc) store(accTime, acc);
    return table;
}

std::int64_t exportCsv(const DataFileState& data, const ColumnList& columns, TimeStamp from, TimeStamp to,
                       std::ostream& out, std::string& error) {
    LineReader file;
    TimeStamp time = 0;
    if (!openAt(file, data, from, time, error)) return -1;
    StampReader reader;
    reader.separator = data.separator;
    reader.dateOrder = data.dateOrder;
    // Fields with a comma, quote or line end are quoted with inner quotes doubled: a"b becomes
    // "a""b".
    auto quoted = [](const std::string& s) {
        if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
        std::string q = "\"";
        for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    out << "time";
    for (const ColumnRecord& c : columns) out << ',' << quoted(c.name);
    out << '\n';
    const int maxField = maxFieldIndex(columns) + 1;
    std::vector<FieldSpan> fields(std::size_t(maxField) + 1);
    std::int64_t rows = 0;
    std::string_view line;
    char buf[64];
    while (file.next(line)) {
        std::size_t rest = 0;
        // The first line after `to` ends the pass, so the rest of the file is not read.
        if (!parseStampedLine(reader, line, time, rest) || time < from) continue;
        if (time > to) break;
        DateParts p = toDateParts(time);
        // The year in DateParts counts from 2000, so 8 prints as 2008.
        int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", 2000 + p.year, p.month, p.day, p.hour,
                              p.minute, p.second);
        // The milliseconds are written right after the seconds, at offset n of the same buffer.
        if (data.hasMilliseconds) std::snprintf(buf + n, sizeof buf - std::size_t(n), ".%03d", p.millisecond);
        out << buf;
        int nf = splitFields(line, rest, reader.separator, fields.data(), maxField);
        for (const ColumnRecord& c : columns) {
            out << ',';
            double v = 0;
            int k = c.fieldIndex;
            // A missing or unreadable value leaves the cell empty. to_chars without a format
            // writes the shortest text that reads back as the same double, reusing buf once the
            // time is out.
            if (k < nf && readValue(line.substr(fields[k].start, fields[k].length), reader.separator, v)) {
                auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
                if (ec == std::errc()) out.write(buf, end - buf);
            }
        }
        out << '\n';
        ++rows;
    }
    // The stream is checked once at the end; rows already written stay in it even when -1 is
    // returned.
    if (!out) {
        error = vdText("VdErrWrite");
        return -1;
    }
    return rows;
}

bool parseTimeArgument(const std::string& text, int dateOrder, TimeStamp& time) {
    int y, mo, d, h, mi, s, ms = 0, used = 0;
    // %n records how much of the text the six numbers used, so anything after the seconds can be
    // checked.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) == 6) {
        std::string tail = text.substr(std::size_t(used));
        if (!tail.empty()) {  // a fraction of a second: up to three digits count
            if (tail[0] != '.' || tail.size() < 2) return false;
            // The weights go 100, 10, 1, then 0, so digits past the third add nothing. Example:
            // ".5" gives 500 ms and ".25" gives 250 ms.
            int scale = 100;
            for (std::size_t i = 1; i < tail.size(); ++i) {
                if (tail[i] < '0' || tail[i] > '9') return false;
                ms += scale * (tail[i] - '0');
                scale /= 10;
            }
        }
        // Years 2000 to 2255 keep y - 2000 within 0 to 255.
        if (y < 2000 || y > 2255 || mo < 1 || mo > 12 || d < 1 || d > 31) return false;
        time = toTimeStamp({y - 2000, mo, d, h, mi, s, ms});
        return true;
    }
    StampReader reader;
    reader.dateOrder = dateOrder;
    std::size_t rest = 0;
    // Any other text goes to the file's stamp parser with ';' appended, so the stamp is followed
    // by a separator character as it is in a data line.
    return parseTimeStamp(reader, text + ";", time, rest);
}

}  // namespace vorn::viewer
