/*
 * Builds the configuration grid's rows from a table snapshot, links each row to its record by
 * control id, and writes edited boxes back. It also computes the column layout and the scroll
 * positions for a given window size.
 */
#include "config/config_grid_model.h"

#include <algorithm>

std::vector<GridRow> gridRowsFor(const TableSnapshot& snapshot) {
    std::vector<GridRow> rows;
    for (int i = 0; i < kParameterCount; ++i) {
        const auto& record = snapshot.records[i];
        if (!record.present) continue;
        GridRow row;
        row.recordIndex = i;
        row.id = record.id;
        row.value.fill(record.value);
        row.description.fill(record.description);
        row.type = record.type;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Each record's id is cleared first, so records without a row keep none. Row k's id box gets 4k +
// 1, and a record index out of range is skipped.
void assignGridRows(ParameterTable& table, const std::vector<GridRow>& rows) {
    std::lock_guard lock(table.mutex);
    for (auto& record : table.records) record.rowControlId = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int index = rows[k].recordIndex;
        if (index >= 0 && index < kParameterCount)
            table.records[index].rowControlId = gridControlId(static_cast<int>(k), 0);
    }
}

bool commitGridRow(ParameterTable& table, GridRow& row, const std::string& valueText,
                   const std::string& descriptionText) {
    bool written = false;
    // Both boxes are checked, so a value and a description edited together are both written.
    if (row.value.takeEdit(valueText)) {
        setParameterValue(table, row.id, valueText);
        written = true;
    }
    if (row.description.takeEdit(descriptionText)) {
        setParameterDescription(table, row.id, descriptionText);
        written = true;
    }
    return written;
}

// Example: width 851 gives extra 200, shared as 70, 80 and the remaining 50, so rounding losses go
// to the type column. x becomes 0, 50, 320 and 600, and the grid ends at 851. Widths up to 700
// keep the fixed layout.
GridColumns gridColumnsFor(int width) {
    GridColumns columns{kGridColumns[0], kGridColumns[1], kGridColumns[2], kGridColumns[3]};
    const int narrow = kGridColumns[3].x + kGridColumns[3].width;  // 651
    const int extra = width > kGridNarrowWidth ? width - narrow : 0;
    const int share[4] = {0, extra * 35 / 100, extra * 40 / 100, 0};
    columns[1].width += share[1];
    columns[2].width += share[2];
    columns[3].width += extra - share[1] - share[2];
    for (int c = 1; c < 4; ++c) columns[c].x = columns[c - 1].x + columns[c - 1].width - 1;
    return columns;
}

int gridScrollLargest(int gridHeight, int clientHeight) {
    // Example: a grid 400 high in a client 300 high gives 119; a grid shorter than the client
    // gives 0.
    return std::max(0, gridHeight - clientHeight + kGridRowPitch);
}

int gridScrollTarget(GridScroll mode, int current, int requested, int gridHeight, int clientHeight) {
    int target = current;
    switch (mode) {
    case GridScroll::Up:
        target = current - kGridRowPitch;
        break;
    case GridScroll::Down:
        target = current + kGridRowPitch;
        break;
    case GridScroll::Reapply:
        target = current;
        break;
    case GridScroll::ToPosition:
        target = requested;
        break;
    }
    // Example: Up from 10 gives -9, which clamps to 0.
    return std::clamp(target, 0, gridScrollLargest(gridHeight, clientHeight));
}
