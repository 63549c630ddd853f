// Writes data files as a board logs them, of any size and in every accepted form: the three stamp
// forms, optional milliseconds, continuation lines, named or unnamed values, any separator, and a
// second format from the middle on. Used by the example file, the tests and the benchmarks; the
// values are a deterministic function of column and line so that tests can recompute them.
#pragma once

#include <cstdint>
#include <string>

#include "timestamp.h"

namespace vorn::viewer {

enum class StampForm { YearFirst, DayFirst, MonthFirst, TimeOnly };

struct GenOptions {
    std::int64_t lines = 1000;
    StampForm form = StampForm::YearFirst;
    bool milliseconds = false;
    int continuationEvery = 0;  // every n-th line continues the previous one's second (0: none)
    bool names = true;          // "name=" field before each value
    int columns = 4;
    char separator = ';';
    bool mixed = false;          // from the middle on, one column fewer
    TimeStamp start = 0;         // first time (default 2008-03-05 14:07:09)
    std::int64_t stepMs = 1000;  // time between lines
    std::uint32_t seed = 1;
};

// Value text of column c on line i ("-12.34"), two decimals.
std::string generatedValue(int column, std::int64_t line, std::uint32_t seed);
// Time of line i.
TimeStamp generatedTime(const GenOptions& o, std::int64_t line);
// Line i without its line end.
std::string generatedLine(const GenOptions& o, std::int64_t line);

// Writes the file through a temporary file beside it, renamed into place; false on failure.
bool writeDataFile(const std::string& path, const GenOptions& o, std::string* error = nullptr);

}  // namespace vorn::viewer
