/*
 * Runs ConfigGridPage offscreen at 700 by 202. It checks the placeholder of an empty table, the
 * header labels, the tooltips of cut texts, box geometry and control ids, writing edits back, the
 * Latin-1 round trip of board bytes, and scrolling by rows. Boxes are found by the object name
 * "id<control id>", so a null result means the row has no box in view.
 */
#include "config/config_grid_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "config/config_gui_test_support.h"
#include "config/config_line.h"
#include "config/config_test_support.h"

namespace {

class ConfigGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared QApplication must exist before any widget is created.
        testApplication();
        prepareTable(table);
        page = std::make_unique<ConfigGridPage>(table);
        page->setPlaceholderText(QStringLiteral("No configuration loaded"));
        // At 700 pixels the viewport, narrowed by frame and bar, stays within the narrow grid, so
        // the column numbers below are fixed.
        page->resize(700, 202);
        page->show();
    }
    QLineEdit* box(int id) { return page->findChild<QLineEdit*>(QStringLiteral("id%1").arg(id)); }

    ParameterTable table;
    std::unique_ptr<ConfigGridPage> page;
};

TEST_F(ConfigGridTest, AnEmptyTableShowsOnlyThePlaceholder) {
    page->rebuild();
    auto* label = page->findChild<QLabel*>(QStringLiteral("id0"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("No configuration loaded"));
    EXPECT_EQ(page->gridHeight(), 0);
    // With no rows no box is handed out, so id 1 resolves to nothing.
    EXPECT_EQ(box(1), nullptr);
}

// The header names the columns; a wider page widens the columns to its edge; a cut text shows
// whole in its tooltip, a text that fits has none.
TEST_F(ConfigGridTest, HeadersWideColumnsAndTooltipsOfCutTexts) {
    page->setHeaderTexts({"Id", "Value", "Description", "Type"});
    parseConfigurationLine(table, "ad=100ms");
    parseConfigurationLine(table, "rs0=1,9600,vornlog.adc,4096,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    page->rebuild();
    const char* headers[4] = {"Id", "Value", "Description", "Type"};
    for (int c = 0; c < 4; ++c) {
        auto* label = page->findChild<QLabel*>(QStringLiteral("gridHeader%1").arg(c));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), headers[c]);
        // Each header label shares its x with the first row's box in the same column.
        EXPECT_EQ(label->x(), box(1 + c)->x());
    }
    EXPECT_LT(page->findChild<QLabel*>(QStringLiteral("gridHeader0"))->mapTo(page.get(), QPoint(0, 0)).y(),
              box(1)->mapTo(page.get(), QPoint(0, 0)).y());
    const int row = page->rowOf("rs0");
    ASSERT_GE(row, 0);
    QLineEdit* type = box(4 * row + 4);
    QLineEdit* value = box(4 * row + 2);
    // The long rs0 value is wider than the 201-pixel value column, so the whole text becomes its
    // tooltip.
    EXPECT_EQ(value->toolTip(), value->text());  // cut at 201 pixels
    EXPECT_FALSE(value->text().isEmpty());
    EXPECT_EQ(box(4 * page->rowOf("ad") + 2)->text(), QStringLiteral("100ms"));
    EXPECT_EQ(box(4 * page->rowOf("ad") + 2)->toolTip(), QString());  // fits

    // Going past 700 pixels makes gridColumnsFor fill the width; processEvents lets pending events
    // run before the checks.
    page->resize(1400, 202);
    QApplication::processEvents();
    // The columns reach the scroll bar; the id column keeps its width; boxes share border lines.
    EXPECT_EQ(type->geometry().right() + 1, page->findChild<QWidget*>(QStringLiteral("configViewport"))->width());
    EXPECT_GT(value->width(), 400);
    EXPECT_EQ(box(1)->width(), 51);
    EXPECT_EQ(box(4 * row + 3)->x(), value->x() + value->width() - 1);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("gridHeader3"))->x(), type->x());
    EXPECT_EQ(value->toolTip(), QString());  // fits now
    value->setText(QString(120, 'x'));
    // setText does not emit textEdited, so the test emits it to run the tooltip update that typing
    // would.
    emit value->textEdited(value->text());
    EXPECT_EQ(value->toolTip(), QString(120, 'x'));
}

TEST_F(ConfigGridTest, RowsHaveTheirGeometryAndIds) {
    parseConfigurationLine(table, "ad=100ms as=1 a3=v");
    parseConfigurationLine(table, "a3.name=Oven temperature");
    page->rebuild();
    // Three rows at a pitch of 19 make the grid 57 pixels tall.
    EXPECT_EQ(page->gridHeight(), 57);
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("id0"))->isVisible());
    const int xs[4] = {0, 50, 250, 450}, widths[4] = {51, 201, 201, 201};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 4; ++c) {
            QLineEdit* b = box(4 * k + 1 + c);
            ASSERT_NE(b, nullptr) << k << c;
            // Boxes are 20 high at a pitch of 19 and overlap their neighbours by one pixel in x,
            // so borders are shared both ways.
            EXPECT_EQ(b->geometry(), QRect(xs[c], 19 * k, widths[c], 20)) << k << c;
            EXPECT_EQ(b->isReadOnly(), c == 0 || c == 3);
        }
    EXPECT_EQ(box(1)->text(), "ad");  // table order: ad, as, then the channel a3
    EXPECT_EQ(box(2)->text(), "100ms");
    EXPECT_EQ(box(3)->text(), "Data sample rate");
    EXPECT_EQ(box(9)->text(), "a3");
    EXPECT_EQ(box(10)->text(), "v");
    EXPECT_EQ(box(11)->text(), "Oven temperature");
    // Record 23 holds a3, the third row, so its stored control id is 4*2+1 = 9.
    EXPECT_EQ(tableSnapshot(table).records[23].rowControlId, 9u);

    // Fewer rows after the next rebuild: the spare boxes are gone from view and from the ids.
    resetParametersFromTemplate(table);
    parseConfigurationLine(table, "ad=1");
    page->rebuild();
    EXPECT_EQ(page->gridHeight(), 19);
    // After the rebuild the second row's boxes are hidden and unnamed, so id 5 no longer resolves.
    EXPECT_EQ(box(5), nullptr);
    EXPECT_EQ(box(2)->text(), "1");
}

TEST_F(ConfigGridTest, EditsAreWrittenBackAndStaleBoxesKeepTheBoardsValue) {
    parseConfigurationLine(table, "ad=100ms as=1");
    page->rebuild();
    box(2)->setText("250ms");  // ad
    // Box 7 is row 1, column 2: the description of as, which is record 17.
    box(7)->setText("");       // description of as
    EXPECT_TRUE(page->commit());
    EXPECT_EQ(parameterValue(table, "ad"), "250ms");
    EXPECT_EQ(tableSnapshot(table).records[17].description, "");
    // A second commit with the same texts writes nothing.
    EXPECT_FALSE(page->commit());

    parseConfigurationLine(table, "as=9");  // from the board, before the grid was rebuilt
    // The box still holds as=1 as it was filled, so the commit leaves the board's 9 in place.
    EXPECT_FALSE(page->commit());
    EXPECT_EQ(parameterValue(table, "as"), "9");
    page->rebuild();
    EXPECT_EQ(box(6)->text(), "9");
}

TEST_F(ConfigGridTest, TypedTextsKeepTheirBoardBytes) {
    parseConfigurationLine(table, "an=caf\xe9");
    page->rebuild();
    // The board byte 0xE9 is shown as é through Latin-1.
    EXPECT_EQ(box(2)->text(), QString::fromUtf8("café"));
    box(3)->setText(QString::fromUtf8("Données"));
    page->commit();
    // "Données" is stored back as single Latin-1 bytes; the literal is split so "es" is not read
    // as part of the hex escape.
    EXPECT_EQ(tableSnapshot(table).records[15].description, "Donn\xe9"
                                                            "es");
}

TEST_F(ConfigGridTest, ScrollingByRowsAndBackToTheTopOnRebuild) {
    std::string line;
    for (int n = 0; n < 100; ++n) line += "gr" + std::to_string(n) + "=1 ";
    parseConfigurationLine(table, line);
    page->rebuild();
    const int client = page->clientHeight();
    ASSERT_GT(client, 0);
    EXPECT_EQ(page->gridHeight(), 1900);
    // Edited but not committed; scrolling row 0 out of view is what writes it.
    box(2)->setText("edited");  // gr0, about to leave the view
    page->scrollGrid(GridScroll::Down);
    // One row down makes first = 19/19 = 1, so row 0 already leaves the view and is written back
    // here.
    EXPECT_EQ(page->scrollPosition(), 19);
    auto* bar = page->findChild<QScrollBar*>();
    // A page step would move by the client height; the page's handler makes it one row.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);  // page steps move one row too
    EXPECT_EQ(page->scrollPosition(), 38);
    EXPECT_EQ(box(1), nullptr);  // row 0 is out of view
    EXPECT_EQ(parameterValue(table, "gr0"), "edited");
    ASSERT_NE(box(9), nullptr);  // row 2 is at the top
    EXPECT_EQ(box(9)->mapTo(page.get(), QPoint(0, 0)).y(), page->contentsRect().y() + page->headerHeight());
    EXPECT_EQ(box(9)->text(), "gr2");

    page->scrollGrid(GridScroll::ToPosition, 100000);
    // ToPosition clamps to the largest position, grid height minus client height plus one row.
    EXPECT_EQ(page->scrollPosition(), 1900 - client + 19);
    page->scrollGrid(GridScroll::Down);
    EXPECT_EQ(page->scrollPosition(), 1900 - client + 19);
    ASSERT_NE(box(4 * 99 + 1), nullptr);
    EXPECT_EQ(box(4 * 99 + 1)->text(), "gr99");
    EXPECT_EQ(box(4 * 99 + 1)->geometry().y(), 99 * 19);

    // showBox scrolls back to row 0, and its box shows the committed "edited" text.
    QLineEdit* back = page->showBox(2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), "edited");
    page->scrollGrid(GridScroll::Down);
    page->rebuild();
    // A rebuild always returns to position 0, even after scrolling down.
    EXPECT_EQ(page->scrollPosition(), 0);
}

}  // namespace
