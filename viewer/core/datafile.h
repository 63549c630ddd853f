// DataFileState: what the loader knows about the open data file: its columns with their
// statistics, the first and last time, the period "all", line and bad-cell counts, the two slot
// tables and the format records. The loader owns one and publishes copies of it; a copy is cheap
// (the tables are shared, never reallocated after publication) and is what the GUI reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "columns.h"
#include "formats.h"
#include "slottable.h"
#include "stampparser.h"
#include "timestamp.h"

namespace vorn::viewer {

// Plot options kept per file (one common scale, vertical grid style, background colour).
struct PlotOptions {
    int y1y = 0;
    int vlines = 0;      // 0..5
    int background = 0;  // 0..15
};

constexpr int kOverviewCapacity = 10000;
constexpr int kZoomCapacity = 2000;

struct DataFileState {
    std::string path;
    int scanGeneration = 0;    // raised by every scan: the column list is new
    bool scanned = false;      // the scan found data and columns
    bool loading = false;      // a full load reads the file
    bool loaded = false;       // the last full load reached the end of the file
    bool zoomReading = false;  // a zoom load reads the file
    std::int64_t lineCount = 0;
    std::int64_t badCells = 0;
    TimeStamp first = 0, last = 0;
    TimeStamp fullStart = 0, fullSpan = 0;
    bool hasMilliseconds = false;
    std::int64_t fileLength = 0;    // found by the scan
    std::int64_t loadedLength = 0;  // noted at the end of a full load, 0 while none
    char separator = '\t';
    int dateOrder = OrderYearFirst;
    ColumnList columns;
    PlotOptions options;
    SlotTablePtr overview, zoom;
    std::shared_ptr<const FormatTable> formats;  // set when a full load ends
    std::string statusText;
};

}  // namespace vorn::viewer
