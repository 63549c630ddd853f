#include "period.h"

#include <gtest/gtest.h>

using namespace vorn::viewer;

namespace {

constexpr TimeStamp kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute, kDay = 24 * kHour;

TimeStamp at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
    return toTimeStamp({year - 2000, month, day, hour, minute, second, ms});
}

ViewState view(TimeStamp start, TimeStamp span, int field = -1) {
    ViewState v;
    v.viewStart = start;
    v.viewSpan = span;
    v.viewMiddle = start + span / 2;
    v.selectedField = field;
    return v;
}

}  // namespace

TEST(Period, SelectionAlongTheTimeAxis) {
    struct Case {
        int x0, x1;
        TimeStamp start, span;
        int field;
    };
    const int left = 40;
    const TimeStamp t0 = at(2008, 3, 5, 14);
    // 1000 pixels of 100 s.
    const Case cases[] = {
        {left + 100, left + 300, t0 + 10 * kSecond, 20 * kSecond, LevelSecond},
        {left + 300, left + 100, t0 + 10 * kSecond, 20 * kSecond, LevelSecond},  // dragged leftwards
        {left + 500, left + 500, t0 + 50 * kSecond, 0, LevelSecond},             // a click: span 0
        {left, left + 1000, t0, 100 * kSecond, LevelMinute},
    };
    for (const Case& c : cases) {
        ViewState v = view(t0, 100 * kSecond);
        ASSERT_TRUE(applySelection(v, left, 1000, c.x0, c.x1));
        EXPECT_EQ(v.viewStart, c.start) << c.x0 << ".." << c.x1;
        EXPECT_EQ(v.viewSpan, c.span) << c.x0 << ".." << c.x1;
        EXPECT_EQ(v.viewMiddle, c.start + c.span / 2);
        EXPECT_EQ(v.selectedField, c.field);
    }
    ViewState v = view(t0, 100 * kSecond);
    EXPECT_FALSE(applySelection(v, left, 0, left, left + 10)) << "a plot without width changes nothing";
    EXPECT_EQ(v.viewSpan, 100 * kSecond);
}

TEST(Period, ToutIsTheWholeFileWithAMargin) {
    ViewState v = view(5000, 20, LevelSecond);
    showAll(v, 100000, 200000);
    EXPECT_EQ(v.viewSpan, 102000);
    EXPECT_EQ(v.viewStart, 100000 - 1020);
    EXPECT_EQ(v.selectedField, -1);
    EXPECT_EQ(v.viewMiddle, v.viewStart + v.viewSpan / 2);
    EXPECT_TRUE(periodFields(v, 100000 - 1020, 102000).all);
    EXPECT_FALSE(periodFields(view(100000, 102000), 100000 - 1020, 102000).all);
}

TEST(Period, LengthSpinBars) {
    struct Case {
        TimeStamp span;
        int field;
        bool up;
        TimeStamp expectSpan;
        int expectField;
    };
    const Case cases[] = {
        {1 * kDay, LevelDay, false, 1 * kHour, LevelHour},  // 1 day down: 0 days 1 hour
        {1 * kDay, LevelDay, true, 2 * kDay, LevelDay},
        {1 * kDay + 5 * kMinute, LevelDay, false, 5 * kMinute, LevelDay},  // finer fields stay
        {3 * kHour, LevelHour, false, 2 * kHour, LevelHour},
        {lengthSpan({99, 0, 0, 0, 0, 0}), LevelYear, true, lengthSpan({99, 0, 0, 0, 0, 0}), LevelYear},  // at most 99
        {1 * kSecond, LevelSecond, false, 0, LevelSecond},       // the finest field stops at 0
        {335 * kDay, LevelMonth, true, 366 * kDay, LevelMonth},  // 11 months up: a year
        {366 * kDay, LevelMonth, true, 397 * kDay, LevelMonth},  // a year and a month
    };
    for (const Case& c : cases) {
        ViewState v = view(at(2008, 3, 5), c.span);
        spinLength(v, c.field, c.up);
        EXPECT_EQ(v.viewSpan, c.expectSpan) << c.span << " field " << c.field;
        EXPECT_EQ(v.selectedField, c.expectField) << c.span << " field " << c.field;
        EXPECT_EQ(v.viewMiddle, v.viewStart + v.viewSpan / 2);
    }
    const PeriodFields f = periodFields(view(0, 1 * kHour), -1, -1);
    EXPECT_EQ(f.length, (std::array<std::string, 6>{"", "", "", "1", "0", "0"}));
}

// A spinner steps from the length shown: one click on the hours of 3:24:01 gives 4:24:01 or
// 2:24:01, never a length rounded to whole hours.
TEST(Period, LengthSpinnerStepsFromTheShownValue) {
    const TimeStamp shown = 3 * kHour + 24 * kMinute + 1 * kSecond;
    struct Case {
        TimeStamp span;
        int field;
        bool up;
        TimeStamp expectSpan;
    };
    const Case cases[] = {
        {shown, LevelHour, true, shown + kHour},
        {shown, LevelHour, false, shown - kHour},
        {shown, LevelMinute, true, shown + kMinute},
        {shown, LevelMinute, false, shown - kMinute},
        {shown, LevelSecond, true, shown + kSecond},
        {shown, LevelDay, true, shown + kDay},
        {shown, LevelDay, false, shown},                      // no day to take away
        {shown + 250, LevelHour, true, shown + kHour + 250},  // the milliseconds stay too
        {2 * kDay + 3 * kHour, LevelDay, false, 1 * kDay + 3 * kHour},
    };
    for (const Case& c : cases) {
        ViewState v = view(at(2008, 3, 5), c.span);
        spinLength(v, c.field, c.up);
        EXPECT_EQ(v.viewSpan, c.expectSpan) << c.span << " field " << c.field << (c.up ? " up" : " down");
        EXPECT_EQ(v.selectedField, c.field);
    }
    // Clicks in a row: each steps once more from the last.
    ViewState v = view(at(2008, 3, 5), shown);
    for (int i = 0; i < 3; ++i) spinLength(v, LevelHour, true);
    EXPECT_EQ(periodFields(v, -1, -1).length, (std::array<std::string, 6>{"", "", "", "6", "24", "1"}));
}

TEST(Period, MonthsAboveTwelveCarryIntoYears) {
    // 13 months starting 2000-01-01: 366 + 31 days.
    EXPECT_EQ(lengthSpan({0, 13, 0, 0, 0, 0}), 397 * kDay);
    EXPECT_EQ(lengthSpan({0, 25, 0, 0, 0, 0}), lengthSpan({2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(lengthCounts(lengthSpan({1, 1, 3, 4, 5, 6})), (LengthCounts{1, 1, 3, 4, 5, 6}));
}

TEST(Period, StartSpinBars) {
    ViewState v = view(at(2008, 3, 5, 14, 7, 9, 250), 5 * kDay);
    spinStart(v, LevelHour, true);  // not aligned: aligned, one hour long, not moved
    EXPECT_EQ(v.viewStart, at(2008, 3, 5, 14));
    EXPECT_EQ(v.viewSpan, kHour);
    EXPECT_EQ(v.selectedField, LevelHour);
    spinStart(v, LevelHour, true);  // aligned: moves one hour
    EXPECT_EQ(v.viewStart, at(2008, 3, 5, 15));
    spinStart(v, LevelDay, false);  // not aligned to the day
    EXPECT_EQ(v.viewStart, at(2008, 3, 5));
    EXPECT_EQ(v.viewSpan, kDay);
    spinStart(v, LevelMonth, false);  // aligned to the month after cutting: stays in March
    EXPECT_EQ(v.viewStart, at(2008, 3, 1));
    spinStart(v, LevelMonth, false);
    EXPECT_EQ(v.viewStart, at(2008, 2, 1));
    EXPECT_EQ(v.viewSpan, 31 * kDay);

    const PeriodFields f = periodFields(view(at(2008, 3, 5, 14, 7, 9), kHour + 30 * kSecond), 0, 0);
    EXPECT_EQ(f.start, (std::array<std::string, 6>{"2008", "03", "05", "14", "07", "09"}));
    EXPECT_EQ(f.end, (std::array<std::string, 6>{"2008", "03", "05", "15", "07", "39"}));
    EXPECT_EQ(f.length, (std::array<std::string, 6>{"", "", "", "1", "0", "30"}));
}

TEST(Period, WheelAroundTheMiddle) {
    const TimeStamp first = 0, last = 10000 * kSecond;
    struct Case {
        TimeStamp span;
        int delta;
        TimeStamp expectSpan;
        bool changed;
    };
    const Case cases[] = {
        {6, 120, 6, false},                         // forward on 6 ms: no further
        {4, -120, 5, true},                         // backward on 4 ms: at least 1 ms more
        {100 * kSecond, 3 * 120, 51200, true},      // three notches forward
        {100 * kSecond, 60, 100 * kSecond, false},  // half a notch waits for the rest
        {100 * kSecond, -120, 120 * kSecond, true},
    };
    for (const Case& c : cases) {
        const TimeStamp middle = 5000 * kSecond;
        ViewState v = view(middle - c.span / 2, c.span);
        int remainder = 0;
        EXPECT_EQ(applyWheel(v, first, last, remainder, c.delta), c.changed) << c.span << " " << c.delta;
        EXPECT_EQ(v.viewSpan, c.expectSpan) << c.span << " " << c.delta;
        if (c.changed) {
            EXPECT_EQ(v.viewStart, middle - c.expectSpan / 2) << "centred";
            EXPECT_EQ(v.selectedField, fieldForSpan(c.expectSpan));
        }
    }
    // Two half notches make one; a middle outside the file moves to the file's middle.
    ViewState v = view(-500 * kSecond, 100 * kSecond);
    v.viewMiddle = -1;
    int remainder = 0;
    EXPECT_FALSE(applyWheel(v, first, last, remainder, 60));
    EXPECT_TRUE(applyWheel(v, first, last, remainder, 60));
    EXPECT_EQ(remainder, 0);
    EXPECT_EQ(v.viewStart, 5000 * kSecond - 40 * kSecond);
    // Zooming out near the start stays within the file.
    v = view(10 * kSecond, 100 * kSecond);
    remainder = 0;
    ASSERT_TRUE(applyWheel(v, first, last, remainder, -120));
    EXPECT_EQ(v.viewStart, first);
}

TEST(Period, ScrollBar) {
    ViewState v = view(2500, 5000, LevelSecond);
    ScrollInfo s = scrollInfo(v, 0, 10000);
    EXPECT_EQ(s.page, 5000);
    EXPECT_EQ(s.position, 5000);
    s = scrollInfo(view(-100000, 1000000), 0, 10000);
    EXPECT_EQ(s.page, 10000) << "page within 0..10000";
    EXPECT_EQ(s.position, 10000) << "position within 0..10000";
    s = scrollInfo(view(5, 5), 7, 7);
    EXPECT_EQ(s.page, 1);
    EXPECT_EQ(s.position, 0);

    const TimeStamp first = at(2008, 3, 5), last = at(2008, 3, 15);
    v = view(at(2008, 3, 5, 14, 7, 9), kHour, LevelHour);
    ASSERT_TRUE(scrollStep(v, true));
    EXPECT_EQ(v.viewStart, at(2008, 3, 5, 15, 7, 9));
    ASSERT_TRUE(scrollTo(v, first, last, 5000));  // half-way, cut down below the hour
    EXPECT_EQ(v.viewStart, at(2008, 3, 10));
    ViewState none = view(first, kHour, -1);  // after "tout": scrolling does nothing
    EXPECT_FALSE(scrollStep(none, true));
    EXPECT_FALSE(scrollTo(none, first, last, 5000));
    EXPECT_EQ(none.viewStart, first);
}

TEST(Period, MarkersGiveLowAndHigh) {
    struct Case {
        int axisY, plotTop, minY, maxY;
        double min, max;
        bool ok;
        double low, high;
    };
    const Case cases[] = {
        {100, 0, 100, 0, 0, 10, true, 0, 10},   // markers at the ends: low = min, high = max
        {100, 0, 100, 50, 0, 10, true, 0, 20},  // max at half height: high doubles
        {100, 0, 75, 25, 10, 20, true, 5, 25},
        {100, 0, 60, 52, 0, 8, true, -40, 60},  // the 8-pixel separation still gives a range
        {50, 50, 50, 42, 0, 10, false, 0, 0},   // the plot has no height: ignored
        {100, 0, 100, 0, 5, 5, false, 0, 0},    // the column has no range
        {100, 0, 40, 60, 0, 10, false, 0, 0},   // markers out of order
    };
    for (const Case& c : cases) {
        double low = 0, high = 0;
        EXPECT_EQ(markersToLowHigh(c.axisY, c.plotTop, c.minY, c.maxY, c.min, c.max, low, high), c.ok);
        if (!c.ok) continue;
        EXPECT_NEAR(low, c.low, 1e-9);
        EXPECT_NEAR(high, c.high, 1e-9);
    }
    EXPECT_TRUE(markerMayMove(true, 52, 60));
    EXPECT_FALSE(markerMayMove(true, 53, 60));
    EXPECT_TRUE(markerMayMove(false, 68, 60));
    EXPECT_FALSE(markerMayMove(false, 67, 60));
}

TEST(Period, LegendIds) {
    EXPECT_EQ(legendId(0, LegendName), 1000);
    EXPECT_EQ(legendId(19, LegendGrid0 + 4), 2944);
    int column = 0, offset = 0;
    ASSERT_TRUE(legendControl(2944, column, offset));
    EXPECT_EQ(column, 19);
    EXPECT_EQ(offset, 44);
    EXPECT_FALSE(legendControl(999, column, offset));
    EXPECT_FALSE(legendControl(3000, column, offset));
}

TEST(Period, HistoryBackAndForward) {
    ZoomHistory h;
    Period a{0, 100}, b{10, 50}, c{20, 10}, to;
    EXPECT_FALSE(h.goBack(a, to));
    h.record(a, ChangeKind::Other);         // a -> b
    h.record(b, ChangeKind::Wheel);         // b -> c by the wheel ...
    h.record({12, 40}, ChangeKind::Wheel);  // ... and more notches: one entry
    ASSERT_TRUE(h.goBack(c, to));
    EXPECT_EQ(to, b);
    ASSERT_TRUE(h.goBack(b, to));
    EXPECT_EQ(to, a);
    EXPECT_FALSE(h.canGoBack());
    ASSERT_TRUE(h.goForward(a, to));
    EXPECT_EQ(to, b);
    h.record(b, ChangeKind::Other);  // a new change drops the forward entries
    EXPECT_FALSE(h.canGoForward());
}

TEST(Period, KeyboardPan) {
    ViewState v = view(1000, 500);
    panBy(v, 1);
    EXPECT_EQ(v.viewStart, 1050);
    panBy(v, -2);
    EXPECT_EQ(v.viewStart, 950);
    EXPECT_EQ(v.viewMiddle, 1200);
}
