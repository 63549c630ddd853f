// The data-file loader: the scan that opens a file (first data line, date order, last time,
// columns, slot tables), the full load that reads every line into the column statistics and the
// OverviewTable (a large file in stretches, one thread each, added in file order: loadpass.h),
// and the zoom load that reads the part of the file behind the period shown into
// a new ZoomTable. Each runs synchronously on the caller's thread (the LoadWorker's, or a
// test's). The host is reached only through LoaderSinks; `publish` hands out a copy of the state
// at every refresh point, which is how the GUI sees progress without touching loader memory.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datafile.h"
#include "linereader.h"

namespace vorn::viewer {

// Busy picture states.
enum { BusyNone = 0, BusyReading = 1, BusyPrinting = 2 };
// Commands posted to the main window.
enum { CmdFullLoadDone = 190, CmdZoomLoadDone = 191, CmdDropMarkers = 192 };
// repaintPlot flags.
enum { RepaintErase = 8, RepaintNewStep = 2 };

struct LoaderSinks {
    std::function<void(const std::string&)> statusText;
    std::function<void(int flags)> repaintPlot;
    std::function<void(int state)> busyPicture;
    std::function<void(int command)> postCommand;
    // Per-file settings applied after each column discovery (runs on the loading thread).
    std::function<void(const std::string& path, ColumnList&, PlotOptions&)> applySettings;
    // Receives the state at each refresh point (before the repaint or command it announces).
    std::function<void(const DataFileState&)> publish;
};

struct StopFlags {
    std::atomic<bool> fullLoad{false};
    std::atomic<bool> zoomLoad{false};
};

// How the full load splits the file between threads: into `parts` stretches of at least
// minPartBytes (parts 0: one a processor core, at most four), or at the offsets `at` (tests).
struct LoadSplit {
    int parts = 0;
    std::int64_t minPartBytes = std::int64_t(4) << 20;
    std::vector<std::int64_t> at;
};

class Loader {
public:
    explicit Loader(LoaderSinks sinks, const StopFlags* stops = nullptr);

    void setSplit(LoadSplit split) { split_ = std::move(split); }
    // How the last full load went: stretches read, and of those read again after the one before
    // (their start was guessed wrong).
    struct SplitReport {
        int parts = 1;
        int readAgain = 0;
    };
    SplitReport splitReport() const { return report_; }

    // Time between progress refreshes of a long load.
    void setRefreshInterval(std::chrono::milliseconds interval) { refreshInterval_ = interval; }

    // Scan and read the whole file; true when the end of the file was reached.
    bool fullLoad(const std::string& path);
    // Reads the period [viewStart, viewStart + viewSpan] into a new ZoomTable; true when it ran.
    bool zoomLoad(TimeStamp viewStart, TimeStamp viewSpan);

    const DataFileState& state() const { return st_; }
    const StampReader& stampReader() const { return reader_; }
    const FormatTable& formats() const { return formats_; }

private:
    bool scan();
    struct SplitPoint;
    std::vector<SplitPoint> planSplit() const;
    void takePass(const struct PassState& pass);
    void refreshColumns();
    void setFullPeriod();  // the period "all" from first and last
    void setStatus(const std::string& text);
    void publish();
    bool timeForRefresh();

    LoaderSinks sinks_;
    const StopFlags* stops_;
    std::chrono::milliseconds refreshInterval_{30};
    std::chrono::steady_clock::time_point lastRefresh_;
    LoadSplit split_;
    SplitReport report_;

    DataFileState st_;
    StampReader reader_;
    LineReader file_;
    FormatTable formats_;
    std::shared_ptr<SlotTable> overview_, zoom_;
    std::string firstLine_;
    std::int64_t firstPosition_ = 0;
    std::string signature_;
};

}  // namespace vorn::viewer
