/*
 * Loads a file of time-stamped lines into slot tables for plotting, in stages that share the state
 * st_, the stamp reader reader_ and the file file_. scan finds the first stamped line, reads the
 * tail to decide the date order and the last time, discovers the columns, and builds empty
 * overview and zoom tables. fullLoad runs scan first, then reads the whole file into the overview
 * table: the first stretch on this thread and later stretches on threads of their own, merged in
 * file order. zoomLoad needs a scanned file with a filled overview and no load running; it rereads
 * only the bytes of one view into a new zoom table. Progress is published through the sinks no
 * more often than refreshInterval_.
 */
#include "loader.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <system_error>
#include <thread>

#include "fields.h"
#include "loadpass.h"
#include "texts.h"

namespace vorn::viewer {
namespace {

// zoomLoad checks the stop flag and the refresh clock once per this many lines, not on every line.
constexpr int kLinesPerCheck = 10000;
// Size of the file tail that scan reads for the date order and the last time.
constexpr std::int64_t kTailBytes = 200000;

// Gives 0 for an empty list; zoomLoad adds one so that the highest column's field is cut.
int maxFieldIndex(const ColumnList& cols) {
    int m = 0;
    for (const auto& c : cols) m = std::max(m, c.fieldIndex);
    return m;
}

// Puts values outside their ranges back to defaults after the settings sink has had its say. For
// example, a lineStyle of 12 becomes 1 and decimals of 5 become 0.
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

// Where the later stretches start: from each split offset, the first line with a time stamp of
// its own (it needs nothing from the lines before it), then the first data line at which the
// overview slot due after that point would be stored if no slot came late. The thread that reads
// the stretch before goes on up to that line; the thread of this stretch starts after it, with
// the slot count that guess gives. Stretches whose point cannot be found are left to the one
// before.
struct Loader::SplitPoint {
    std::int64_t line = 0;  // start of the line that stores the guessed slot
    std::int64_t next = 0;  // the offset after it
    int startCount = 0;     // slots stored once that line is read
    StampReader reader;     // reader state after it
    // Time stamp read on the split line; the later pass starts from it.
    TimeStamp time = 0;
};

Loader::Loader(LoaderSinks sinks, const StopFlags* stops) : sinks_(std::move(sinks)), stops_(stops) {}

void Loader::setStatus(const std::string& text) {
    st_.statusText = text;
    if (sinks_.statusText) sinks_.statusText(text);
}

// Restarts the refresh clock, so timeForRefresh measures from the last publish.
void Loader::publish() {
    lastRefresh_ = std::chrono::steady_clock::now();
    if (sinks_.publish) sinks_.publish(st_);
}

bool Loader::timeForRefresh() { return std::chrono::steady_clock::now() - lastRefresh_ >= refreshInterval_; }

// Widens the span by 2% and moves the start back 1%. For example, first 0 and last 100000 give a
// span of 102000 starting at -1020, ending at 100980.
void Loader::setFullPeriod() {
    double span = double(st_.last - st_.first) * 1.02;
    st_.fullSpan = TimeStamp(span);
    st_.fullStart = st_.first - TimeStamp(span * 0.01);
}

// low and high only ever widen to take in min and max, and only for columns that hold values; the
// scale is then worked out again.
void Loader::refreshColumns() {
    for (auto& c : st_.columns) {
        if (c.valueCount > 0) {
            if (c.min < c.low) c.low = c.min;
            if (c.max > c.high) c.high = c.max;
        }
        updateScale(c);
    }
    if (st_.lineCount == 0) {
        setStatus(vdText("VdNoData"));
        return;
    }
    setStatus(vdFormat("VdLines", std::to_string(st_.lineCount).c_str(),
                       formatTimeLong(st_.first, st_.hasMilliseconds).c_str(),
                       formatTimeLong(st_.last, st_.hasMilliseconds).c_str()));
}

bool Loader::scan() {
    // The any-order pass below counts its dates into these counters, so they must start empty.
    clearDateCounters(reader_.counters);
    std::string path = st_.path;
    int generation = st_.scanGeneration + 1;
    // Everything is reset except the path; the generation goes up by one on each scan.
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
        setStatus(vdText("VdNoData"));
        return false;
    }
    // From firstPosition_ both the second pass below and the full load begin.
    firstLine_.assign(line);
    firstPosition_ = file_.lineStart();
    // A stamp with a remainder, such as 14:07:09.250 with 250 left over, shows milliseconds.
    if (t % 1000 != 0) st_.hasMilliseconds = true;
    ColumnList cols;
    // The settings sink may then change the columns and options found for this path.
    discoverColumns(firstLine_, rest, reader_.separator, cols);
    if (sinks_.applySettings) sinks_.applySettings(path, cols, st_.options);

    // The last 200000 bytes decide the date order and give the last time.
    st_.fileLength = file_.fileLength();
    // A file shorter than the tail, say 150000 bytes, is read from offset 0.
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
        setStatus(vdText("VdNoData"));
        return false;
    }
    // The first line did not read in the decided order, so the load starts at the later line that
    // does.
    if (file_.lineStart() != firstPosition_) {
        firstLine_.assign(line);
        firstPosition_ = file_.lineStart();
    }
    // Both ends are the first time until the tail gives a later one.
    st_.first = st_.last = t;

    file_.seek(tail);
    tt = 0;
    bool foundLast = false;
    TimeStamp bestTime = 0;
    std::string bestLine;
    while (file_.next(line)) {
        // The greatest stamp in the tail is kept, not the last line's, so stamps out of order
        // still give the right end. On a tie, the earlier line stays.
        if (parseStampedLine(reader_, line, tt, rest) && (!foundLast || tt > bestTime)) {
            bestTime = tt;
            bestLine.assign(line);
            foundLast = true;
        }
    }
    if (foundLast) {
        // last is never before first.
        st_.last = std::max(st_.first, bestTime);
        // Parsed again because rest belongs to the last line read, not to bestLine. The copy keeps
        // bestTime as it is.
        TimeStamp again = bestTime;
        parseStampedLine(reader_, bestLine, again, rest);
        // Discovery runs again on the latest line, starting from the list the first line gave.
        discoverColumns(bestLine, rest, reader_.separator, cols);
        if (sinks_.applySettings) sinks_.applySettings(path, cols, st_.options);
    }
    if (cols.empty()) {
        setStatus(vdText("VdNoData"));
        return false;
    }
    clampOptions(cols, st_.options);
    st_.separator = reader_.separator;
    st_.columns = std::move(cols);

    // One spare slot each: the lines after the last regular slot are stored in it.
    int ncols = int(st_.columns.size());
    overview_ = std::make_shared<SlotTable>(kOverviewCapacity + 1, ncols, true);
    zoom_ = std::make_shared<SlotTable>(kZoomCapacity + 1, ncols, false);
    // A capacity of 0 is reported as out of memory, yet scan still returns true. planSplit then
    // plans no split.
    if (overview_->capacity() == 0 || zoom_->capacity() == 0) setStatus(vdText("VdErrMemory"));
    st_.overview = overview_;
    st_.zoom = zoom_;

    // Rewinds to the first data line for the full load.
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
        setStatus(vdFormat("VdErrOpen", path.c_str()));
        publish();
        return false;
    }
    setStatus("");
    formats_.clear();
    // scan starts its stamp reading with a tab separator.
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

    // The first stretch is read here, the later ones (when the file is large enough) each by a
    // thread of its own, then added in file order; a stretch whose start was guessed wrong is
    // read again after the one before it.
    const std::vector<SplitPoint> splits = planSplit();
    // One stretch more than the split points; none read again yet.
    report_ = SplitReport{int(splits.size()) + 1, 0};
    const int ncols = int(st_.columns.size());
    PassState main;
    // The main pass goes on from scan's reader, last time, milliseconds flag and column ranges.
    main.reader = reader_;
    main.last = st_.last;
    main.hasMilliseconds = st_.hasMilliseconds;
    main.stats.resize(std::size_t(ncols));
    for (int c = 0; c < ncols; ++c) {
        main.stats[std::size_t(c)].min = st_.columns[std::size_t(c)].min;
        main.stats[std::size_t(c)].max = st_.columns[std::size_t(c)].max;
    }
    PassSetup setup;
    setup.columns = &st_.columns;
    setup.overview = overview_.get();
    setup.fileLength = st_.fileLength;
    std::atomic<bool> stopped{false};
    // Copies the outside flag into stopped. Once set it stays set, and every pass sees it.
    auto stopAsked = [&] {
        if (stops_ && stops_->fullLoad.load()) stopped = true;
        return stopped.load();
    };

    // Sized before any thread starts, so the references to its elements that the threads hold stay
    // valid.
    std::vector<PassState> later(splits.size());
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < splits.size(); ++k) {
        PassState& ps = later[k];
        ps.reader = splits[k].reader;
        ps.time = splits[k].time;
        ps.slotCount = splits[k].startCount;
        // Later passes start with empty stats and the first time as last; takePass keeps only a
        // later last.
        ps.last = st_.first;
        ps.stats.resize(std::size_t(ncols));
        PassSetup ls = setup;
        // Later threads do not publish slots, as their slot counts rest on a guessed start.
        ls.publishSlots = false;
        // Set to the slot index that the next split line stores (its startCount less one). The
        // last stretch gets -1.
        ls.slotLimit = k + 1 < splits.size() ? splits[k + 1].startCount - 1 : -1;
        ls.throughLine = k + 1 < splits.size() ? splits[k + 1].line : setup.throughLine;
        const std::int64_t from = splits[k].next;
        try {
            threads.emplace_back([this, ls, from, &ps, &stopAsked] {
                // Each thread opens a reader of its own, so file_ is used only on this thread.
                LineReader file;
                if (!file.open(st_.path) || !file.seek(from)) {
                    // A thread that cannot reach its offset marks its stretch to be read again.
                    ps.overran = true;  // read again after the stretch before it
                    return;
                }
                runPass(file, ls, ps, [&] { return !stopAsked(); });
            });
        } catch (const std::system_error&) {
            ps.overran = true;  // no thread to be had: read after the stretch before it
        }
    }

    bool firstRefresh = true;
    // runPass goes on while this returns true. A due refresh publishes the partial result; only
    // the first repaint erases.
    auto mainCheck = [&] {
        if (stopAsked()) return false;
        if (timeForRefresh()) {
            // A refresh keeps the values gathered for the next slot.
            takePass(main);
            refreshColumns();
            publish();
            if (sinks_.repaintPlot) sinks_.repaintPlot(firstRefresh ? (RepaintErase | 1) : 1);
            firstRefresh = false;
        }
        return true;
    };
    PassSetup first = setup;
    if (!splits.empty()) {
        // The first stretch stops at the first split line, like the later ones.
        first.slotLimit = splits[0].startCount - 1;
        first.throughLine = splits[0].line;
    }
    runPass(file_, first, main, mainCheck);
    // All threads must end before any of their results are merged.
    for (auto& t : threads) t.join();
    for (std::size_t k = 0; k < splits.size() && !stopped; ++k) {
        const PassState& ps = later[k];
        // A stretch is used as read only if the main pass ended on exactly the slot count the
        // split guessed, with nothing pending and no overrun or dropped formats. For example, a
        // guess of 120 against 121 slots means that stretch is read again.
        const bool guessed = main.slotCount == splits[k].startCount && !main.pending && !main.overran && !ps.overran &&
                             !ps.formatsDropped;
        if (guessed) {
            mergePass(main, ps);
            overview_->setCount(main.slotCount);
            continue;
        }
        ++report_.readAgain;
        // Read again with no slot limit, continuing the main pass up to the next split line. The
        // next stretch is then judged against the count this gives.
        PassSetup again = setup;
        again.throughLine = k + 1 < splits.size() ? splits[k + 1].line : setup.throughLine;
        file_.seek(splits[k].next);
        runPass(file_, again, main, mainCheck);
    }
    // Values gathered after the last stored slot go into slot slotCount, the spare one.
    if (main.pending && !stopped) {
        overview_->store(main.slotCount, main.pendingTime, main.pendingPosition, main.acc);
        overview_->setCount(main.slotCount + 1);
    }
    takePass(main);
    st_.loadedLength = file_.fileLength();
    file_.close();
    st_.loading = false;
    if (sinks_.busyPicture) sinks_.busyPicture(BusyNone);
    // A stopped load keeps no loaded length, does not set loaded and leaves the formats unchanged.
    if (stopped) {
        st_.loadedLength = 0;
        publish();
        return false;
    }
    for (std::size_t c = 0; c < st_.columns.size(); ++c)
        st_.columns[c].mean = main.stats[c].sum.mean(main.stats[c].valueCount);
    refreshColumns();
    st_.loaded = true;
    // The formats are handed on as a read-only copy.
    st_.formats = std::make_shared<const FormatTable>(formats_);
    publish();
    if (sinks_.postCommand) sinks_.postCommand(CmdFullLoadDone);
    return true;
}

// Copies the pass's counts, ranges and reader into st_. last only grows, and the date order
// decided by scan is kept.
void Loader::takePass(const PassState& pass) {
    st_.lineCount = pass.dataLines;
    st_.badCells = pass.badCells;
    if (pass.last > st_.last) {
        // The scan's tail may hold no data line (notes at the end): "all" follows.
        st_.last = pass.last;
        setFullPeriod();
    }
    st_.hasMilliseconds = pass.hasMilliseconds;
    for (std::size_t c = 0; c < st_.columns.size() && c < pass.stats.size(); ++c) {
        ColumnRecord& col = st_.columns[c];
        const ColumnStats& s = pass.stats[c];
        col.min = s.min;
        col.max = s.max;
        col.valueCount = s.valueCount;
        col.sum = s.sum.value();
    }
    formats_ = pass.formats;
    const int order = reader_.dateOrder;
    reader_ = pass.reader;
    reader_.dateOrder = order;
}

std::vector<Loader::SplitPoint> Loader::planSplit() const {
    std::vector<SplitPoint> out;
    if (!overview_ || overview_->capacity() == 0) return out;
    const std::int64_t begin = firstPosition_, length = st_.fileLength;
    std::vector<std::int64_t> at = split_.at;
    // With no offsets given, the file is cut into even parts: the hardware thread count clamped to
    // 1 to 4, fewer if a part would be shorter than minPartBytes. For example, 4 parts of 100 MB
    // from offset 0 cut at 25, 50 and 75 MB.
    if (at.empty()) {
        int parts = split_.parts;
        if (parts <= 0) parts = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
        parts = int(std::min<std::int64_t>(parts, (length - begin) / std::max<std::int64_t>(1, split_.minPartBytes)));
        for (int k = 1; k < parts; ++k) at.push_back(begin + (length - begin) * k / parts);
    }
    LineReader probe;
    if (at.empty() || !probe.open(st_.path)) return out;
    std::string_view line;
    std::size_t rest = 0;
    for (std::int64_t s : at) {
        // An offset not past the end of the split before it is skipped.
        const std::int64_t floor = out.empty() ? begin : out.back().next;
        if (s <= floor || s >= length) continue;
        // Starting one byte early means a line that begins exactly at s is not skipped. If s - 1
        // is a line end, the rest read here is empty.
        probe.seek(s - 1);
        if (!probe.next(line)) break;  // the rest of the line holding s - 1
        SplitPoint p;
        p.reader = reader_;
        bool stamped = false;
        while (probe.next(line)) {
            TimeStamp t = 0;
            // The stamp is tried on a copy, so p.reader stays as it was.
            StampReader scratch = p.reader;
            if (parseTimeStamp(scratch, line, t, rest)) {
                stamped = true;
                break;
            }
        }
        if (!stamped) break;
        const std::int64_t start = probe.lineStart();
        // Starts one below the proportional slot, then raises n until slot n's threshold is at or
        // past the line.
        int n = int(std::max<std::int64_t>(0, start * kOverviewCapacity / std::max<std::int64_t>(1, length) - 1));
        while (slotThreshold(length, n) < start) ++n;
        // Too near the end of the table: no split here or after.
        if (n >= kOverviewCapacity - 1) break;
        bool found = false;
        do {
            // p.reader reads every line from here, carrying its date state. The first stamped line
            // at or past slot n's threshold would store slot n.
            if (parseStampedLine(p.reader, line, p.time, rest) && probe.lineStart() >= slotThreshold(length, n)) {
                found = true;
                break;
            }
        } while (probe.next(line));
        if (!found) break;
        p.line = probe.lineStart();
        p.next = probe.position();
        p.startCount = n + 1;
        out.push_back(p);
    }
    return out;
}

// Returns false when no scan or overview is there or a full load runs. The old zoom table stays
// with whoever still holds it.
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
    // The first stamped line in view stores a slot. After that, the threshold after c slots is
    // start + (end - start) * c / kZoomCapacity, so the slots spread evenly over the bytes.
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
            // Lines before the view are read for their stamps but not gathered.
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
                // Appends stop at kZoomCapacity, leaving the spare slot for what is still pending
                // at the end.
                if (file_.position() >= threshold && zoom_->count() < kZoomCapacity && zoom_->append(time, 0, acc)) {
                    for (int c = 0; c < ncols; ++c) acc[c].reset();
                    pending = false;
                    threshold =
                        start.position + std::int64_t(double(end - start.position) * zoom_->count() / kZoomCapacity);
                }
                // The first line past the view end is gathered too, then the read stops.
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
    // The leftover values go into the spare slot.
    if (pending) zoom_->append(pendingTime, 0, acc);
    file_.close();
    st_.zoomReading = false;
    if (sinks_.busyPicture) sinks_.busyPicture(BusyNone);
    publish();
    if (sinks_.postCommand) sinks_.postCommand(CmdZoomLoadDone);
    return true;
}

}  // namespace vorn::viewer
