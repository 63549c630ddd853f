#include "loadpass.h"

#include <algorithm>
#include <cstring>

#include "datafile.h"
#include "fields.h"
#include "linescan.h"

namespace vorn::viewer {
namespace {

constexpr int kLinesPerCheck = 10000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text of the last line counted again under a format record: copied here line by line (the
// reader's buffer moves on) and handed to the record before any other line is classified, before
// each check (a refresh copies the records) and when the pass ends.
class HeldLastLine {
public:
    void hold(int record, std::string_view line) {
        length_ = line.size() < kMaxLineText ? line.size() : kMaxLineText;
        std::memcpy(text_, line.data(), length_);
        record_ = record;
    }
    void handOver(FormatTable& formats) {
        if (record_ < 0) return;
        formats.records[std::size_t(record_)].lastLine.assign(text_, length_);
        record_ = -1;
    }

private:
    char text_[kMaxLineText];
    std::size_t length_ = 0;
    int record_ = -1;  // none held
};

// A continuation line as the format signature sees it (as if a previous time existed).
bool looksLikeContinuation(std::string_view line, char separator) {
    return line.size() >= 5 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) && line[3] == ':' &&
           (line[4] == '\t' || line[4] == separator);
}

}  // namespace

std::int64_t slotThreshold(std::int64_t fileLength, int n) {
    return std::int64_t(double(fileLength) * n / kOverviewCapacity);
}

bool runPass(LineReader& file, const PassSetup& setup, PassState& st, const std::function<bool()>& check) {
    const ColumnList& cols = *setup.columns;
    const int ncols = int(cols.size());
    int maxField = 0;
    int fieldOf[kMaxColumns];  // each column's field, at hand in the loop
    for (int c = 0; c < ncols && c < kMaxColumns; ++c) {
        fieldOf[c] = cols[std::size_t(c)].fieldIndex;
        maxField = std::max(maxField, fieldOf[c]);
    }
    ++maxField;
    LineScan scan;
    if (st.stats.size() < std::size_t(ncols)) st.stats.resize(std::size_t(ncols));
    ColumnStats* const stats = st.stats.data();
    std::string signature;
    bool recordedBefore = false;  // the line before was a data line, recorded (formats.lastHit)
    std::int64_t threshold = slotThreshold(setup.fileLength, st.slotCount);
    int sinceCheck = 0;
    HeldLastLine held;
    ExactSumBatch sums[kMaxColumns];
    // Everything held back goes into the state before anyone reads it.
    auto settle = [&] {
        held.handOver(st.formats);
        for (int c = 0; c < ncols; ++c) sums[c].flush(stats[c].sum);
    };
    std::string_view line;
    while (file.next(line)) {
        const std::int64_t pos = file.lineStart();
        if (pos > setup.throughLine) {
            settle();
            return true;
        }
        ++st.lines;
        std::size_t rest = 0;
        if (line.size() > 2 && line[2] == '/') st.sawSlashedDate = true;
        const bool isData = parseStampedLine(st.reader, line, st.time, rest);
        const char sep = st.reader.separator;
        if (!isData) {
            // A continuation line (with no time before it) has the shape of a stamped line once
            // its "nnn:" is passed.
            const std::size_t sigRest = looksLikeContinuation(line, sep) ? 4 : std::string_view::npos;
            held.handOver(st.formats);
            if (!st.formats.classify(lineSignature(line, sigRest, sep, signature), line, st.lines))
                st.formatsDropped = true;
            recordedBefore = false;
        } else {
            // Signature, fields and plain numbers in one walk over the line; a line of the shape
            // of the data line just recorded goes under the same record without a look-up.
            const int nf = scan.scan(line, rest, rest == 0 ? 4 : rest, sep, maxField);
            if (recordedBefore && scan.repeated()) {
                // As classifyAgain, the text handed over later.
                FormatRecord& r = st.formats.records[std::size_t(st.formats.lastHit)];
                r.lastLineNumber = st.lines;
                ++r.lineCount;
                held.hold(st.formats.lastHit, line);
            } else {
                held.handOver(st.formats);
                recordedBefore = st.formats.classify(scan.signature(), line, st.lines);
                if (!recordedBefore) st.formatsDropped = true;
            }
            const TimeStamp time = st.time;
            if (time > st.last) st.last = time;
            if (time % 1000 != 0) st.hasMilliseconds = true;
            ++st.dataLines;
            for (int c = 0; c < ncols; ++c) {
                const int k = fieldOf[c];
                double v = 0;
                DecimalDigits digits;
                if (k < nf && scan.fieldValue(line, k, sep, v, digits)) {
                    ColumnStats& s = stats[c];
                    if (v < s.min) s.min = v;
                    if (v > s.max) s.max = v;
                    sums[c].add(s.sum, digits, v);
                    ++s.valueCount;
                    st.acc[c].add(v);
                } else {
                    ++st.badCells;
                }
            }
            st.pending = true;
            st.pendingTime = time;
            st.pendingPosition = pos;
            if (pos >= threshold && st.slotCount < kOverviewCapacity) {
                bool stored = true;
                if (setup.slotLimit >= 0 && st.slotCount > setup.slotLimit) st.overran = true;
                else
                    stored = setup.overview->store(st.slotCount, time, pos, st.acc);
                if (stored) {
                    ++st.slotCount;
                    if (setup.publishSlots && !st.overran) setup.overview->setCount(st.slotCount);
                    for (int c = 0; c < ncols; ++c) st.acc[c].reset();
                    st.pending = false;
                    threshold = slotThreshold(setup.fileLength, st.slotCount);
                }
            }
        }
        if (++sinceCheck >= kLinesPerCheck) {
            sinceCheck = 0;
            settle();
            if (check && !check()) return false;
        }
    }
    settle();
    return true;
}

void mergePass(PassState& st, const PassState& later) {
    st.formats.merge(later.formats, st.lines);
    st.lines += later.lines;
    st.dataLines += later.dataLines;
    st.badCells += later.badCells;
    st.last = std::max(st.last, later.last);
    st.hasMilliseconds = st.hasMilliseconds || later.hasMilliseconds;
    for (std::size_t c = 0; c < st.stats.size() && c < later.stats.size(); ++c) {
        ColumnStats& s = st.stats[c];
        const ColumnStats& o = later.stats[c];
        s.min = std::min(s.min, o.min);
        s.max = std::max(s.max, o.max);
        s.valueCount += o.valueCount;
        s.sum.add(o.sum);
    }
    st.reader.separator = later.reader.separator;
    if (later.sawSlashedDate) st.reader.counters = later.reader.counters;
    st.sawSlashedDate = st.sawSlashedDate || later.sawSlashedDate;
    st.time = later.time;
    st.slotCount = later.slotCount;
    std::copy(std::begin(later.acc), std::end(later.acc), std::begin(st.acc));
    st.pending = later.pending;
    st.pendingTime = later.pendingTime;
    st.pendingPosition = later.pendingPosition;
    st.overran = later.overran;
}

}  // namespace vorn::viewer
