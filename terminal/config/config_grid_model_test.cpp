/*
 * Checks the widget-free rules behind the configuration grid: which records become rows and which
 * control ids they get, when a row is written back, how the four columns fit a width, and where a
 * scroll request lands. Each test parses lines into a prepared ParameterTable and reads results
 * back through tableSnapshot, so row order and record indexes come from the table, not from the
 * parsed line.
 */
#include "config/config_grid_model.h"

#include <gtest/gtest.h>

#include "config/config_line.h"
#include "config/config_test_support.h"

namespace {

TEST(ConfigGridModel, RowsArePresentRecordsInTableOrderWithControlIds) {
    ParameterTable table;
    prepareTable(table);
    // The line lists zz, ad and rs0 out of order, but rows follow table order: rs0 (record 5),
    // then ad (record 16), then zz (record 583).
    parseConfigurationLine(table, "zz=9 ad=1 rs0=x");
    auto rows = gridRowsFor(tableSnapshot(table));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, "rs0");
    EXPECT_EQ(rows[1].id, "ad");
    EXPECT_EQ(rows[2].id, "zz");
    assignGridRows(table, rows);
    const auto snapshot = tableSnapshot(table);
    // Row k gets control id 4k+1: rs0 in row 0 gets 1, ad in row 1 gets 5, zz in row 2 gets 9, and
    // record 15, absent, keeps 0.
    EXPECT_EQ(snapshot.records[5].rowControlId, 1u);
    EXPECT_EQ(snapshot.records[16].rowControlId, 5u);
    EXPECT_EQ(snapshot.records[583].rowControlId, 9u);
    EXPECT_EQ(snapshot.records[15].rowControlId, 0u);
    EXPECT_EQ(gridControlId(2, 3), 12u);
}

TEST(ConfigGridModel, OnlyEditedBoxesAreWrittenBack) {
    ParameterTable table;
    prepareTable(table);
    parseConfigurationLine(table, "ad=1 as=2");
    auto rows = gridRowsFor(tableSnapshot(table));
    // The board changed ad after the grid was filled; the untouched box must not undo it.
    parseConfigurationLine(table, "ad=7");
    // The box still holds "1", the text it was filled with, so nothing is written and the board's
    // 7 survives.
    EXPECT_FALSE(commitGridRow(table, rows[0], "1", rows[0].description.filled));
    EXPECT_EQ(parameterValue(table, "ad"), "7");
    // A typed value is stored and stays committed once.
    EXPECT_TRUE(commitGridRow(table, rows[1], "5s", rows[1].description.filled));
    EXPECT_EQ(parameterValue(table, "as"), "5s");
    EXPECT_FALSE(commitGridRow(table, rows[1], "5s", rows[1].description.filled));
    // A cleared description is stored empty.
    EXPECT_TRUE(commitGridRow(table, rows[1], "5s", ""));
    EXPECT_EQ(tableSnapshot(table).records[17].description, "");
    // A typed value after a reset makes the record present again.
    resetParametersFromTemplate(table);
    EXPECT_TRUE(commitGridRow(table, rows[0], "9", rows[0].description.filled));
    // Record 16 is ad; storing its typed value marks it present again.
    EXPECT_EQ(tableSnapshot(table).records[16].present, 1u);
}

TEST(ConfigGridModel, ColumnsKeepTheirWidthsUpToTheNarrowGridThenFillTheWidth) {
    for (int width : {0, 651, 700}) {
        const GridColumns c = gridColumnsFor(width);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c[i].x, kGridColumns[i].x) << width;
            EXPECT_EQ(c[i].width, kGridColumns[i].width) << width;
        }
    }
    for (int width : {701, 1000, 1917}) {
        const GridColumns c = gridColumnsFor(width);
        EXPECT_EQ(c[0].width, 51) << width;
        for (int i = 1; i < 4; ++i) {
            // Neighbouring columns overlap by one pixel, so adjacent boxes share a border line.
            EXPECT_EQ(c[i].x, c[i - 1].x + c[i - 1].width - 1) << width << " " << i;
            EXPECT_GT(c[i].width, 201) << width << " " << i;
            EXPECT_EQ(c[i].editable, kGridColumns[i].editable);
        }
        EXPECT_EQ(c[3].x + c[3].width, width);
    }
    const GridColumns wide = gridColumnsFor(1651);  // 1000 pixels more than the narrow grid
    // With 1000 extra pixels the value, description and type columns gain 350, 400 and 250 pixels
    // over their narrow 201, while the id column stays 51.
    EXPECT_EQ(wide[1].width, 201 + 350);
    EXPECT_EQ(wide[2].width, 201 + 400);
    EXPECT_EQ(wide[3].width, 201 + 250);
}

TEST(ConfigGridModel, ScrollRules) {
    struct Case {
        GridScroll mode;
        int current, requested, gridHeight, client, expected;
    };
    const Case cases[] = {
        {GridScroll::Down, 0, 0, 57, 200, 0},  // fewer rows than fit
        {GridScroll::Up, 0, 0, 57, 200, 0},
        {GridScroll::ToPosition, 0, 500, 57, 200, 0},
        {GridScroll::Down, 0, 0, 1900, 200, 19},
        {GridScroll::Up, 38, 0, 1900, 200, 19},
        {GridScroll::Down, 1710, 0, 1900, 200, 1719},  // stops at 1900 - 200 + 19
        {GridScroll::ToPosition, 0, 5000, 1900, 200, 1719},
        {GridScroll::ToPosition, 0, -5, 1900, 200, 0},
        {GridScroll::Reapply, 1719, 0, 950, 200, 769},  // the grid shrank
    };
    // The largest position is grid height minus client height plus one row (1900 - 200 + 19 =
    // 1719), or 0 when the grid fits; Reapply clamps the current 1719 to the shrunk grid's 950 -
    // 200 + 19 = 769.
    for (const auto& c : cases)
        EXPECT_EQ(gridScrollTarget(c.mode, c.current, c.requested, c.gridHeight, c.client), c.expected)
            << static_cast<int>(c.mode) << " " << c.current;
}

}  // namespace
