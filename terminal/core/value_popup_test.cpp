/*
 * Drives ValuePopup through hover with a stub valueAt. A registered graph window shows the value
 * only after the show delay, placed above the cursor, and moving onto an unregistered sibling
 * hides it.
 */
#include "core/value_popup.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "core/gui_test_app.h"

#include <cstdlib>

namespace {

TEST(ValuePopup, ShowsAfterRestOverRegisteredWindowOnly) {
    guiTestApp();
    QWidget main;
    main.resize(400, 300);
    QWidget graph(&main);
    graph.setGeometry(50, 100, 200, 100);
    QWidget other(&main);
    other.setGeometry(260, 100, 100, 100);
    main.show();
    ValuePopup popup(&main);
    popup.valueAt = [](QWidget*, int channel, int x) { return channel + x / 8.0; };
    ASSERT_TRUE(popup.registerWindow(&graph, 3));

    popup.hover(&graph, graph.mapToGlobal(QPoint(20, 40)), QPoint(20, 40));
    EXPECT_FALSE(popup.isVisible());  // not before the mouse rested
    // 550 ms leaves room for the three 100 ms ticks of the delay plus the timer's phase.
    QTest::qWait(550);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.shownText(), QStringLiteral("5.5"));  // 3 + 20/8 = 5.500000
    EXPECT_LE(popup.geometry().bottom(), 100 + 40);       // above the cursor

    popup.hover(&other, other.mapToGlobal(QPoint(5, 5)), QPoint(5, 5));
    EXPECT_FALSE(popup.isVisible());
}

}  // namespace
