#include "loader.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <sys/stat.h>

#include "fields.h"

namespace vorn::viewer {
namespace {

constexpr int kLinesPerCheck = 10000;
constexpr std::int64_t kTailBytes = 200000;
constexpr const char* kNoData = "0 lignes de données";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A continuation line as the format signature sees it (as if a previous time existed).
bool looksLikeContinuation(std::string_view line, char separator) {
    return line.size() >= 5 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) && line[3] == ':' &&
           (line[4] == '\t' || line[4] == separator);
}

int maxFieldIndex(const ColumnList& cols) {
    int m = 0;
    for (const auto& c : cols) m = std::max(m, c.fieldIndex);
    return m;
}

void clampOptions(ColumnList& cols, PlotOptions& o) {
    for (auto& c : cols) {
        c.colour = clampColour(c.colour);
        if (c.lineStyle < 0 || c.lineStyle > 9) c.lineStyle = 1;
        if (c.gridStyle < 0 || c.gridStyle > 5) c.gridStyle = 0;
        if (c.decimals < 0 || c.decimals > 4) c.decimals = 0;
    }
    if (o.y1y != 0 && o.y1y != 1) o.y1y = 0;
    if (o.vlines < 0 || o.vlines > 5) o.vlines = 0;
    if (o.background < 0 || o.background > 15) o.background = 0;
}

}  // namespace

Loader::Loader(LoaderSinks sinks, const StopFlags* stops) : sinks_(std::move(sinks)), stops_(stops) {}

void Loader::setStatus(const std::string& text) {
    st_.statusText = text;
    if (sinks_.statusText) sinks_.statusText(text);
}

void Loader::publish() {
    lastRefresh_ = std::chrono::steady_clock::now();
    if (sinks_.publish) sinks_.publish(st_);
}

bool Loader::timeForRefresh() { return std::chrono::steady_clock::now() - lastRefresh_ >= refreshInterval_; }

void Loader::setFullPeriod() {
    double span = double(st_.last - st_.first) * 1.02;
    st_.fullSpan = TimeStamp(span);
    st_.fullStart = st_.first - TimeStamp(span * 0.01);
}

void Loader::refreshColumns() {
    for (auto& c : st_.columns) {
        if (c.valueCount > 0) {
            if (c.min < c.low) c.low = c.min;
            if (c.max > c.high) c.high = c.max;
        }
        updateScale(c);
    }
    if (st_.lineCount == 0) {
        setStatus(kNoData);
        return;
    }
    char buf[200];
    std::snprintf(buf, sizeof buf, "%" PRId64 " lignes\r\nde %s\r\nà  %s", st_.lineCount,
                  formatTimeLong(st_.first, st_.hasMilliseconds).c_str(),
                  formatTimeLong(st_.last, st_.hasMilliseconds).c_str());
    setStatus(buf);
}

bool Loader::scan() {
    clearDateCounters(reader_.counters);
    std::string path = st_.path;
    int generation = st_.scanGeneration + 1;
    st_ = DataFileState{};
    st_.path = path;
    st_.scanGeneration = generation;
    overview_.reset();
    zoom_.reset();
    if (sinks_.postCommand) sinks_.postCommand(CmdDropMarkers);

    std::string_view line;
    std::size_t rest = 0;
    TimeStamp t = 0;
    bool found = false;
    // The date order is not known yet: a slashed date is taken in either order here.
    while (file_.next(line)) {
        if (parseStampedLineAnyOrder(reader_, line, t, rest)) {
            found = true;
            break;
        }
    }
    if (!found) {
        setStatus(kNoData);
        return false;
    }
    firstLine_.assign(line);
    firstPosition_ = file_.lineStart();
    if (t % 1000 != 0) st_.hasMilliseconds = true;
    ColumnList cols;
    discoverColumns(firstLine_, rest, reader_.separator, cols);
    if (sinks_.applySettings) sinks_.applySettings(path, cols, st_.options);

    // The last 200000 bytes decide the date order and give the last time.
    st_.fileLength = file_.fileLength();
    std::int64_t tail = std::max<std::int64_t>(0, st_.fileLength - kTailBytes);
    file_.seek(tail);
    TimeStamp tt = 0;
    while (file_.next(line)) parseStampedLine(reader_, line, tt, rest);
    reader_.dateOrder = decideDateOrder(reader_.counters);
    st_.dateOrder = reader_.dateOrder;
    // The first line again in the decided order; when it does not read so (a file that mixes
    // orders), the full load starts at the first line that does.
    file_.seek(firstPosition_);
    t = 0;
    found = false;
    while (file_.next(line)) {
        if (parseStampedLine(reader_, line, t, rest)) {
            found = true;
            break;
        }
    }
    if (!found) {
        setStatus(kNoData);
        return false;
    }
    if (file_.lineStart() != firstPosition_) {
        firstLine_.assign(line);
        firstPosition_ = file_.lineStart();
    }
    st_.first = st_.last = t;

    file_.seek(tail);
    tt = 0;
    bool foundLast = false;
    TimeStamp bestTime = 0;
    std::string bestLine;
    while (file_.next(line)) {
        if (parseStampedLine(reader_, line, tt, rest) && (!foundLast || tt > bestTime)) {
            bestTime = tt;
            bestLine.assign(line);
            foundLast = true;
        }
    }
    if (foundLast) {
        st_.last = std::max(st_.first, bestTime);
        TimeStamp again = bestTime;
        parseStampedLine(reader_, bestLine, again, rest);
        discoverColumns(bestLine, rest, reader_.separator, cols);
        if (sinks_.applySettings) sinks_.applySettings(path, cols, st_.options);
    }
    if (cols.empty()) {
        setStatus(kNoData);
        return false;
    }
    clampOptions(cols, st_.options);
    st_.separator = reader_.separator;
    st_.columns = std::move(cols);

    // One spare slot each: the lines after the last regular slot are stored in it.
    int ncols = int(st_.columns.size());
    overview_ = std::make_shared<SlotTable>(kOverviewCapacity + 1, ncols, true);
    zoom_ = std::make_shared<SlotTable>(kZoomCapacity + 1, ncols, false);
    if (overview_->capacity() == 0 || zoom_->capacity() == 0) setStatus("erreur memoire insuffisante");
    st_.overview = overview_;
    st_.zoom = zoom_;

    file_.seek(firstPosition_);
    setFullPeriod();
    st_.scanned = true;
    return true;
}

bool Loader::fullLoad(const std::string& path) {
    st_.loadedLength = 0;
    st_.path = path;
    st_.loaded = false;
    if (path.empty()) return false;
    file_.close();
    if (!file_.open(path)) {
        setStatus("erreur open " + path);
        publish();
        return false;
    }
    setStatus("");
    formats_.clear();
    reader_.separator = '\t';
    if (!scan()) {
        file_.close();
        publish();
        if (sinks_.repaintPlot) sinks_.repaintPlot(RepaintErase | 1);
        return false;
    }
    if (sinks_.busyPicture) sinks_.busyPicture(BusyReading);
    st_.loading = true;
    publish();

    const int ncols = int(st_.columns.size());
    const int maxField = maxFieldIndex(st_.columns) + 1;
    std::vector<FieldSpan> fields(std::size_t(maxField) + 1);
    Accumulator acc[kMaxColumns];
    std::int64_t threshold = 0;
    const std::int64_t length = st_.fileLength;
    TimeStamp time = 0;
    std::int64_t lineNumber = 0;
    int sinceCheck = 0;
    bool firstRefresh = true;
    bool stopped = false;
    TimeStamp pendingTime = 0;
    std::int64_t pendingPosition = 0;
    bool pending = false;

    std::string_view line;
    while (file_.next(line)) {
        std::int64_t pos = file_.lineStart();
        ++lineNumber;
        std::size_t rest = 0;
        bool isData = parseStampedLine(reader_, line, time, rest);
        // A continuation line has the shape of a stamped line once its "nnn:" is passed.
        std::size_t sigRest = isData ? (rest == 0 ? 4 : rest)
                                     : (looksLikeContinuation(line, reader_.separator) ? 4 : std::string_view::npos);
        formats_.classify(lineSignature(line, sigRest, reader_.separator, signature_), line, lineNumber);
        if (isData) {
            if (time > st_.last) {
                // The scan's tail may hold no data line (notes at the end): "all" follows.
                st_.last = time;
                setFullPeriod();
            }
            if (time % 1000 != 0) st_.hasMilliseconds = true;
            ++st_.lineCount;
            int nf = splitFields(line, rest, reader_.separator, fields.data(), maxField);
            for (int c = 0; c < ncols; ++c) {
                ColumnRecord& col = st_.columns[c];
                double v = 0;
                int k = col.fieldIndex;
                if (k < nf && readValue(line.substr(fields[k].start, fields[k].length), reader_.separator, v)) {
                    if (v < col.min) col.min = v;
                    if (v > col.max) col.max = v;
                    col.sum += v;
                    ++col.valueCount;
                    acc[c].add(v);
                } else {
                    ++st_.badCells;
                }
            }
            pending = true;
            pendingTime = time;
            pendingPosition = pos;
            if (pos >= threshold && overview_->count() < kOverviewCapacity && overview_->append(time, pos, acc)) {
                for (int c = 0; c < ncols; ++c) acc[c].reset();
                pending = false;
                threshold = std::int64_t(double(length) * overview_->count() / kOverviewCapacity);
            }
        }
        if (++sinceCheck >= kLinesPerCheck) {
            sinceCheck = 0;
            if (stops_ && stops_->fullLoad.load()) {
                stopped = true;
                break;
            }
            if (timeForRefresh()) {
                // A refresh keeps the values gathered for the next slot.
                refreshColumns();
                publish();
                if (sinks_.repaintPlot) sinks_.repaintPlot(firstRefresh ? (RepaintErase | 1) : 1);
                firstRefresh = false;
            }
        }
    }
    if (pending) overview_->append(pendingTime, pendingPosition, acc);
    st_.loadedLength = file_.fileLength();
    file_.close();
    st_.loading = false;
    if (sinks_.busyPicture) sinks_.busyPicture(BusyNone);
    if (stopped) {
        st_.loadedLength = 0;
        publish();
        return false;
    }
    for (auto& c : st_.columns) c.mean = c.valueCount > 0 ? c.sum / double(c.valueCount) : 0.0;
    refreshColumns();
    st_.loaded = true;
    st_.formats = std::make_shared<const FormatTable>(formats_);
    publish();
    if (sinks_.postCommand) sinks_.postCommand(CmdFullLoadDone);
    return true;
}

bool Loader::zoomLoad(TimeStamp viewStart, TimeStamp viewSpan) {
    if (!st_.scanned || !overview_ || overview_->count() == 0 || st_.loading) return false;
    if (!file_.open(st_.path)) return false;
    const int ncols = int(st_.columns.size());
    zoom_ = std::make_shared<SlotTable>(kZoomCapacity + 1, ncols, false);
    st_.zoom = zoom_;
    st_.zoomReading = true;
    SlotRef start = slotLookupStart(*overview_, viewStart);
    const TimeStamp viewEnd = viewStart + viewSpan;
    std::int64_t end = slotLookupEnd(*overview_, viewEnd, st_.fileLength);
    file_.seek(start.position);
    if (sinks_.busyPicture) sinks_.busyPicture(BusyReading);
    publish();

    const int maxField = maxFieldIndex(st_.columns) + 1;
    std::vector<FieldSpan> fields(std::size_t(maxField) + 1);
    Accumulator acc[kMaxColumns];
    std::int64_t threshold = start.position;
    TimeStamp time = start.time;
    TimeStamp pendingTime = 0;
    bool pending = false;
    bool firstRefresh = true;
    int sinceCheck = 0;
    std::string_view line;
    while (file_.next(line)) {
        std::size_t rest = 0;
        if (parseStampedLine(reader_, line, time, rest)) {
            if (time % 1000 != 0) st_.hasMilliseconds = true;
            if (time >= viewStart) {
                int nf = splitFields(line, rest, reader_.separator, fields.data(), maxField);
                for (int c = 0; c < ncols; ++c) {
                    int k = st_.columns[c].fieldIndex;
                    double v = 0;
                    if (k < nf && readValue(line.substr(fields[k].start, fields[k].length), reader_.separator, v))
                        acc[c].add(v);
                }
                pending = true;
                pendingTime = time;
                if (file_.position() >= threshold && zoom_->count() < kZoomCapacity && zoom_->append(time, 0, acc)) {
                    for (int c = 0; c < ncols; ++c) acc[c].reset();
                    pending = false;
                    threshold = start.position +
                                std::int64_t(double(end - start.position) * zoom_->count() / kZoomCapacity);
                }
                if (time > viewEnd) break;
            }
        }
        if (++sinceCheck >= kLinesPerCheck) {
            sinceCheck = 0;
            if (stops_ && stops_->zoomLoad.load()) break;
            if (timeForRefresh()) {
                publish();
                if (sinks_.repaintPlot) sinks_.repaintPlot(firstRefresh ? (RepaintErase | 1) : 1);
                firstRefresh = false;
            }
        }
    }
    if (pending) zoom_->append(pendingTime, 0, acc);
    file_.close();
    st_.zoomReading = false;
    if (sinks_.busyPicture) sinks_.busyPicture(BusyNone);
    publish();
    if (sinks_.postCommand) sinks_.postCommand(CmdZoomLoadDone);
    return true;
}

}  // namespace vorn::viewer
