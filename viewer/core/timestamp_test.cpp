/*
 * Checks the time base against hand-computed anchors, a round trip over about 120 years of stamps,
 * the long format, and the cut and step rules.
 */
#include "timestamp.h"

#include <gtest/gtest.h>

using namespace vorn::viewer;

TEST(TimeStamp, CalendarAnchors) {
    EXPECT_EQ(toTimeStamp({0, 1, 1, 0, 0, 0, 0}), 0);
    // 1 March 2000 is 31 + 29 = 60 days in (5 184 000 000 ms), and the year 2000 holds 366 days
    // (31 622 400 000 ms).
    EXPECT_EQ(toTimeStamp({0, 3, 1, 0, 0, 0, 0}), 5184000000LL);
    EXPECT_EQ(toTimeStamp({1, 1, 1, 0, 0, 0, 0}), 31622400000LL);
    // Month and day 0 make a time-only stamp, which is just the milliseconds since midnight.
    EXPECT_EQ(toTimeStamp({0, 0, 0, 14, 7, 9, 5}), ((14 * 3600 + 7 * 60 + 9) * 1000LL) + 5);
    // 2100 is a leap year in the board's calendar.
    EXPECT_EQ(toTimeStamp({100, 3, 1, 0, 0, 0, 0}) - toTimeStamp({100, 2, 28, 0, 0, 0, 0}), 2 * 86400000LL);
}

TEST(TimeStamp, RoundTripOverManyDates) {
    // Starting five days before 2000 covers negative stamps, and the extra 3 723 457 ms in each
    // step moves the time of day.
    for (TimeStamp t = -5 * 86400000LL; t < 120LL * 366 * 86400000LL; t += 86400000LL * 3 + 3723457) {
        DateParts p = toDateParts(t);
        ASSERT_GE(p.month, 1);
        ASSERT_LE(p.month, 12);
        ASSERT_GE(p.day, 1);
        ASSERT_LE(p.day, monthLength(p.year, p.month));
        ASSERT_EQ(toTimeStamp(p), t) << t;
    }
}

TEST(TimeStamp, FormatLong) {
    TimeStamp t = toTimeStamp({8, 3, 5, 14, 7, 9, 42});
    EXPECT_EQ(formatTimeLong(t, false), "05Mar2008 14:07:09");
    EXPECT_EQ(formatTimeLong(t, true), "05Mar2008 14:07:09:042");
    EXPECT_EQ(formatTimeLong(toTimeStamp({8, 8, 1, 0, 0, 0, 0}), false), "01Aou2008 00:00:00");
}

TEST(TimeStamp, StepAndCut) {
    TimeStamp t = toTimeStamp({8, 1, 31, 10, 20, 30, 456});
    EXPECT_EQ(cutDown(t, LevelMonth), toTimeStamp({8, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(cutDown(t, LevelHour), toTimeStamp({8, 1, 31, 0, 0, 0, 0}));
    // Level 7 keeps whole hundreds of milliseconds (456 → 400) and level 8 keeps whole tens (456 →
    // 450).
    EXPECT_EQ(cutDown(t, 7), toTimeStamp({8, 1, 31, 10, 20, 30, 400}));
    EXPECT_EQ(cutDown(t, 8), toTimeStamp({8, 1, 31, 10, 20, 30, 450}));
    struct Case {
        DateParts from;
        int level, multiple;
        DateParts to;
    };
    // Unset fields are 0, so each case starts at midnight; the cases cross year ends, month ends
    // and the leap February of 2008.
    const Case cases[] = {
        {{8, 12, 1}, LevelMonth, 1, {9, 1, 1}}, {{8, 1, 1}, LevelMonth, -1, {7, 12, 1}},
        {{8, 1, 31}, LevelDay, 5, {8, 2, 1}},   {{8, 3, 1}, LevelDay, -1, {8, 2, 29}},
        {{8, 1, 31}, LevelMonth, 1, {8, 3, 1}}, {{8, 1, 1, 23}, LevelHour, 2, {8, 1, 2, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepBy(toTimeStamp(c.from), c.level, c.multiple), toTimeStamp(c.to))
            << c.from.month << "/" << c.from.day << " level " << c.level;
}
