#include "autoscale.h"
#include "viewerdocument.h"

#include <gtest/gtest.h>

using namespace vorn::viewer;

TEST(AutoScale, RangeOfThePeriodShown) {
    // Overview: values 0..99 at times 0..99 s; zoom: 40..49 s only, with wider extremes.
    SlotTable overview(100, 1, true), zoom(10, 1, false);
    for (int i = 0; i < 100; ++i) {
        Accumulator a;
        a.add(i);
        overview.append(i * 1000, i, &a);
    }
    for (int i = 40; i < 50; ++i) {
        Accumulator a;
        a.add(i - 0.5);
        a.add(i + 0.5);
        zoom.append(i * 1000, 0, &a);
    }
    struct Case {
        const SlotTable* zoom;
        TimeStamp start, end;
        bool ok;
        double min, max;
    };
    const Case cases[] = {
        {&zoom, 42000, 45000, true, 41.5, 45.5},  // the zoom table covers the period
        {&zoom, 60000, 70000, true, 60, 70},      // it does not: the overview
        {nullptr, 10000, 12500, true, 10, 12},
        {&zoom, 200000, 300000, false, 0, 0},  // nothing there
    };
    for (const Case& c : cases) {
        double min = 0, max = 0;
        EXPECT_EQ(periodRange(c.zoom, &overview, 0, c.start, c.end, min, max), c.ok) << c.start;
        if (!c.ok) continue;
        EXPECT_EQ(min, c.min) << c.start;
        EXPECT_EQ(max, c.max) << c.start;
    }
    double min = 0, max = 0;
    EXPECT_FALSE(periodRange(&zoom, &overview, 3, 0, 100000, min, max)) << "no such column";
}

TEST(AutoScale, ANarrowedRangeSurvivesARefresh) {
    ViewerDocument doc;
    DataFileState snap;
    snap.scanGeneration = 1;
    ColumnRecord c;
    c.min = 0;
    c.max = 100;
    c.low = 0;
    c.high = 100;
    c.valueCount = 10;
    snap.columns = {c};
    mergeSnapshot(doc, snap);
    doc.columns[0].high = 25;  // the user narrows the range
    mergeSnapshot(doc, snap);  // the same state again (a repaint after the load)
    EXPECT_EQ(doc.columns[0].high, 25);
    snap.columns[0].valueCount = 11;  // a load read more values: the range widens again
    snap.columns[0].max = 120;
    mergeSnapshot(doc, snap);
    EXPECT_EQ(doc.columns[0].high, 120);
}
