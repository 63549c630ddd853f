// One pass of the full load over a stretch of the data file: every line is classed by its format
// signature, every data line counts into the column statistics and into the overview slot being
// gathered, which is stored once the line reaches the next threshold of the file length. The
// pass keeps all it learns in a PassState, so a pass can go on where another stopped (the state
// is simply carried on) and a later stretch of the file, read at the same time by another thread
// from a state guessed at its start, can be added to it once the earlier stretch has been read
// and the guess proved right (see loader.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "columns.h"
#include "exactsum.h"
#include "formats.h"
#include "linereader.h"
#include "slottable.h"
#include "stampparser.h"

namespace vorn::viewer {

struct ColumnStats {
    double min = 3.4028235e38, max = -3.4028235e38;
    std::int64_t valueCount = 0;
    ExactSum sum;
};

struct PassState {
    StampReader reader;           // separator and date-order counters carried between lines
    TimeStamp time = 0;           // the last data line's time (continuation lines build on it)
    bool sawSlashedDate = false;  // a line fed the date-order counters
    std::int64_t lines = 0;       // lines read (format line numbers count from the pass start)
    std::int64_t dataLines = 0, badCells = 0;
    TimeStamp last = std::numeric_limits<TimeStamp>::min();
    bool hasMilliseconds = false;
    std::vector<ColumnStats> stats;  // one per column
    FormatTable formats;
    bool formatsDropped = false;   // a new signature found every record in use
    int slotCount = 0;             // overview slots stored so far (by all passes before)
    Accumulator acc[kMaxColumns];  // the slot being gathered
    bool pending = false;          // acc holds lines
    TimeStamp pendingTime = 0;
    std::int64_t pendingPosition = 0;
    bool overran = false;  // a slot beyond slotLimit was due (not stored)
};

struct PassSetup {
    const ColumnList* columns = nullptr;
    SlotTable* overview = nullptr;
    std::int64_t fileLength = 0;  // the thresholds divide this length
    int slotLimit = -1;           // highest slot index the pass may store; -1 no limit
    bool publishSlots = true;     // show each slot to readers as it is stored
    std::int64_t throughLine = std::numeric_limits<std::int64_t>::max();  // last line start read
};

// The file offset at which overview slot n (counted from 0) is due.
std::int64_t slotThreshold(std::int64_t fileLength, int n);

// Reads lines from the reader's position up to and including the line that starts at
// setup.throughLine (or the end of the file); `check` runs every 10000 lines and stops the pass
// when it returns false. True when the pass got to its end.
bool runPass(LineReader& file, const PassSetup& setup, PassState& st, const std::function<bool()>& check);

// Adds a later pass that started from the state `st` reached (`later` counted its lines from 1).
void mergePass(PassState& st, const PassState& later);

}  // namespace vorn::viewer
