// What the configuration grid shows and how it scrolls and writes back, without a window.
//
// The grid has one row per present record, in table order: four boxes (id, value, description,
// type) at 19-pixel pitch, 20 pixels high so neighbouring rows share a border line. Each row
// remembers the texts its boxes were filled with (TickFormField, core/tick_form.h); an edit is a
// box text that differs from that, so a value the board sent after the fill is never overwritten
// by an untouched, stale box.
// Scrolling moves by one row (19 pixels) for line and page steps and stops at
// gridHeight - clientHeight + 19.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/parameter_table.h"
#include "core/tick_form.h"

inline constexpr int kGridRowPitch = 19;
inline constexpr int kGridBoxHeight = 20;

struct GridColumn {
    int x;
    int width;
    bool editable;
};
// id, value, description, type
inline constexpr GridColumn kGridColumns[4] = {{0, 51, false}, {50, 201, true}, {250, 201, true}, {450, 201, false}};
using GridColumns = std::array<GridColumn, 4>;
// The page width up to which the columns keep the widths above.
inline constexpr int kGridNarrowWidth = 700;
// The header row above the rows (its texts name the four columns).
inline constexpr int kGridHeaderHeight = 18;

// The columns for a grid this wide: the widths above up to kGridNarrowWidth; a wider grid is filled
// to its right edge, the width beyond the narrow grid going to the value, description and type
// columns (35, 40 and 25 %); the id column keeps its width, neighbouring boxes share a border line.
GridColumns gridColumnsFor(int width);

// The control id of column c (0..3) of row k: 4k + 1 + c.
inline constexpr std::uint32_t gridControlId(int row, int column) {
    return static_cast<std::uint32_t>(4 * row + 1 + column);
}

struct GridRow {
    int recordIndex = -1;
    std::string id;
    TickFormField value;  // what the value box was filled with (or last committed)
    TickFormField description;
    std::string type;
};

// The rows for a snapshot: every present record in table order.
std::vector<GridRow> gridRowsFor(const TableSnapshot& snapshot);

// Gives the rows their control ids in the table (4k + 1) and clears every other record's id.
void assignGridRows(ParameterTable& table, const std::vector<GridRow>& rows);

// Writes one row's box texts back where they differ from what the boxes were filled with: the value
// (cut to 99, present set) and the description (cut to 99). Returns whether anything was written.
bool commitGridRow(ParameterTable& table, GridRow& row, const std::string& valueText,
                   const std::string& descriptionText);

enum class GridScroll { Up, Down, Reapply, ToPosition };

// The new scroll position, clamped to 0 .. max(0, gridHeight - clientHeight + 19).
int gridScrollTarget(GridScroll mode, int current, int requested, int gridHeight, int clientHeight);
int gridScrollLargest(int gridHeight, int clientHeight);
