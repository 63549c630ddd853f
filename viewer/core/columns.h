// The column list of a data file: one ColumnRecord per plotted value field. Column discovery
// builds it from one data line (a field that is not a number names the value after it); the
// loader fills the statistics; the plot reads the drawing properties and the scale, which maps
// a value to a relative height (0 at the bottom of the plot, 1 at the top).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::viewer {

constexpr int kMaxColumns = 20;
constexpr int kMaxNameLength = 19;
constexpr int kColourCount = 16;

struct ColumnRecord {
    int fieldIndex = 0;  // value position, in fields after the time stamp (1 = first)
    std::string name;    // at most 19 characters
    int decimals = 0;    // 0..4
    int colour = 1;      // 0..15 into the curve colours
    int lineStyle = 1;   // 0..4 connected line of width +1; 5..9 dots of size -4
    int gridStyle = 0;   // 0 none, 1..5 pen style of horizontal grid lines
    double min = 0, max = 0, mean = 0;
    double sum = 0;  // over the values read so far
    std::int64_t valueCount = 0;
    double low = 0, high = 0;       // values at the bottom and the top of the plot
    double offset = 0, factor = 1;  // height = offset + value * factor
};

using ColumnList = std::vector<ColumnRecord>;

// Builds columns from the fields of line[rest..]; entries beyond the count found are kept.
// Returns the number of columns made.
int discoverColumns(std::string_view line, std::size_t rest, char separator, ColumnList& columns);

// Recomputes offset and factor from low and high; a flat column sits at half height.
void updateScale(ColumnRecord& column);

// Any index is brought into 0..15.
int clampColour(int colour);

}  // namespace vorn::viewer
