/*
 * Builds column records from the fields of one data line and keeps each column's scale, which maps
 * a value to a plot height. Discovery walks the fields after the time stamp: a field that is not
 * read as a number becomes the name of the next numeric field, and each numeric field makes a
 * column seeded from its own value.
 */
#include "columns.h"

#include <cstdio>

#include "fields.h"

namespace vorn::viewer {

int clampColour(int colour) { return (colour >= 0 && colour < kColourCount) ? colour : 0; }

int discoverColumns(std::string_view line, std::size_t rest, char separator, ColumnList& columns) {
    FieldSpan fields[64];
    int n = splitFields(line, rest, separator, fields, 64);
    std::string name;
    int made = 0;
    // Field 0 is the time stamp; at most 64 fields are split and at most kMaxColumns columns made.
    for (int k = 1; k < n && made < kMaxColumns; ++k) {
        std::string_view text = line.substr(fields[k].start, fields[k].length);
        double value = 0;
        if (!readValue(text, separator, value)) {
            name.assign(text.substr(0, kMaxNameLength));
            // "temp=" becomes "temp", but a lone "=" stays as the name.
            if (name.size() >= 2 && name.back() == '=') name.pop_back();
            continue;
        }
        ColumnRecord c;
        c.fieldIndex = k;
        if (name.empty()) {
            char buf[16];
            // An unnamed value is called after its field position, for example "col 3".
            std::snprintf(buf, sizeof buf, "col %d", k);
            c.name = buf;
        } else {
            c.name = name;
        }
        name.clear();
        // Colours 1..15 in turn: colour 0 is white, invisible on the default background.
        c.colour = 1 + made % (kColourCount - 1);
        c.lineStyle = 1;
        c.gridStyle = 0;
        c.min = c.max = c.low = c.high = value;
        c.decimals = decimalsOf(text, separator);
        c.offset = -c.max / 2;
        c.factor = 1;
        // The list only grows, so records beyond the columns made here are left as they were.
        if (int(columns.size()) <= made) columns.resize(made + 1);
        columns[made] = c;
        ++made;
    }
    return made;
}

void updateScale(ColumnRecord& c) {
    if (c.low < c.high) {
        // Example: low 10 and high 30 give factor 0.05 and offset -0.5, so 10 sits at height 0 and
        // 30 at height 1.
        c.factor = 1.0 / (c.high - c.low);
        c.offset = -c.low * c.factor;
    } else {
        // A flat column sits at half height, whatever the sign of its value.
        c.factor = c.high > 0 ? 0.5 / c.high : c.high == 0 ? 1.0 : -0.5 / c.high;
        c.offset = 0.5 - c.high * c.factor;
    }
}

}  // namespace vorn::viewer
