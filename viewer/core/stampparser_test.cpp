/*
 * Exercises the stamp parser through its public calls: lines accepted or refused by
 * parseTimeStamp, with their time, separator and stamp end; the date order decided after runs of
 * slashed dates; continuation lines read by parseStampedLine; and, for pairs of lines, a reader
 * that kept the memo of the first line against one whose memo was cleared.
 */
#include "stampparser.h"

#include <gtest/gtest.h>

using namespace vorn::viewer;

namespace {
// Years are made relative to 2000, as toTimeStamp counts them. A time of day alone therefore lands
// on at(2000, 1, 1, ...), which is time zero plus the clock time.
TimeStamp at(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return toTimeStamp({y - 2000, mo, d, h, mi, s, ms});
}
}  // namespace

// Rest is the index of the separator after the stamp: 19 with seconds, 23 with milliseconds, 16
// without seconds, and 8 or 5 for a time of day alone. The reader's default order is not
// month-first, so "05/03/2008" reads as March 5.
TEST(StampParser, AcceptedAndRefusedLines) {
    struct Case {
        const char* line;
        bool ok;
        TimeStamp time;
        char separator;
        std::size_t rest;
    };
    const Case cases[] = {
        {"2008:03:05 14:07:09;temp=;21.5", true, at(2008, 3, 5, 14, 7, 9), ';', 19},
        {"2008:03:05\t14:07:09\t21.5", true, at(2008, 3, 5, 14, 7, 9), '\t', 19},
        {"2008:03:05,14:07:09,21.5", true, at(2008, 3, 5, 14, 7, 9), ',', 19},
        {"2008:03:05 14:07:09:123 21.5", true, at(2008, 3, 5, 14, 7, 9, 123), ' ', 23},
        {"2008:03:05 14:07;21.5", true, at(2008, 3, 5, 14, 7, 0), ';', 16},
        {"2008:03:05 14:07:09/21.5", true, at(2008, 3, 5, 14, 7, 9), '/', 19},
        {"05/03/2008 14:07:09 21.50 40", true, at(2008, 3, 5, 14, 7, 9), ' ', 19},
        {"05/03/2008.14:07:09;1", true, at(2008, 3, 5, 14, 7, 9), ';', 19},
        {"14:07:09;21.5", true, at(2000, 1, 1, 14, 7, 9), ';', 8},
        {"14:07:09:250\t1", true, at(2000, 1, 1, 14, 7, 9, 250), '\t', 12},
        {"14:07 1", true, at(2000, 1, 1, 14, 7, 0), ' ', 5},
        {"2008:03:05 14:7:09;1", false, 0, 0, 0},     // one-digit minute
        {"2008:03:05 14:07:09:5;1", false, 0, 0, 0},  // short milliseconds
        {"2008:03:05 14:07:09:12;1", false, 0, 0, 0},
        {"2008:03:05x14:07:09;1", false, 0, 0, 0},  // no gap between date and time
        {"2008:03:05 14:07:09=1", false, 0, 0, 0},  // '=' does not end a stamp
        {"2008:03:05 14:07:09", false, 0, 0, 0},    // nothing after the stamp
        {"1999:12:31 23:59:59;1", false, 0, 0, 0},  // before 2000: refused, not wrapped
        {"2008:13:05 14:07:09;1", false, 0, 0, 0},  // no month 13
        {"2008:03:00 14:07:09;1", false, 0, 0, 0},
        {"05/03/2008 14:07:09:999;1", true, at(2008, 3, 5, 14, 7, 9, 999), ';', 23},
        {"14:07:09:250", false, 0, 0, 0},  // nothing after the milliseconds
        {"14:07:09:25x;1", false, 0, 0, 0},
        {"2008:03:05 14:07:09:;1", false, 0, 0, 0},
        {"2008:03:05 14:07:0;1", false, 0, 0, 0},
        {"2008:03:05;14:07:09;1", true, at(2008, 3, 5, 14, 7, 9), ';', 19},
        {"2008/03/05 14:07:09;1", false, 0, 0, 0},
        {"temp;hum", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"2008:03", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        StampReader r;
        TimeStamp t = 0;
        std::size_t rest = 99;
        bool ok = parseTimeStamp(r, c.line, t, rest);
        EXPECT_EQ(ok, c.ok) << c.line;
        if (ok && c.ok) {
            EXPECT_EQ(t, c.time) << c.line;
            EXPECT_EQ(r.separator, c.separator) << c.line;
            EXPECT_EQ(rest, c.rest) << c.line;
        } else {
            // A refused line must leave the separator at its default tab, because parseTimeStamp
            // sets it only on success.
            EXPECT_EQ(r.separator, '\t') << c.line;  // unchanged
        }
    }
}

// After the first four lines below, firstIsMonth is 7 against 4 for secondIsMonth. Each line adds
// one to both, and a repeated first number with a larger second adds one more to firstIsMonth. A
// first number of 13 sets firstIsMonth to -1000, so day-first wins. With no lines every counter is
// 0 and year-first wins.
TEST(StampParser, DateOrderFromSequences) {
    struct Case {
        std::vector<const char*> lines;
        int order;
    };
    const Case cases[] = {
        // First number fixed, second grows: month/day.
        {{"03/01/2008 00:00:00;1", "03/02/2008 00:00:00;1", "03/03/2008 00:00:00;1", "03/04/2008 00:00:00;1"},
         OrderMonthFirst},
        // Second number fixed, first grows: day/month.
        {{"01/03/2008 00:00:00;1", "02/03/2008 00:00:00;1", "03/03/2008 00:00:00;1"}, OrderDayFirst},
        // A first number above 12 anywhere makes it the day.
        {{"03/01/2008 00:00:00;1", "03/02/2008 00:00:00;1", "13/02/2008 00:00:00;1"}, OrderDayFirst},
        {{"2008:03:05 00:00:00;1", "2008:03:06 00:00:00;1"}, OrderYearFirst},
        {{}, OrderYearFirst},
    };
    for (const auto& c : cases) {
        StampReader r;
        for (const char* l : c.lines) {
            TimeStamp t = 0;
            std::size_t rest = 0;
            parseTimeStamp(r, l, t, rest);
        }
        EXPECT_EQ(decideDateOrder(r.counters), c.order) << (c.lines.empty() ? "" : c.lines.back());
    }
    // The same line is read under each explicit order: month-first gives March 5 and day-first
    // gives May 3. The second call repeats the first call's date and minute, but the memo records
    // the order it was read in and is not reused under the other order.
    StampReader r;
    r.dateOrder = OrderMonthFirst;
    TimeStamp t = 0;
    std::size_t rest = 0;
    ASSERT_TRUE(parseTimeStamp(r, "03/05/2008 14:07:09;1", t, rest));
    EXPECT_EQ(t, at(2008, 3, 5, 14, 7, 9));
    r.dateOrder = OrderDayFirst;
    ASSERT_TRUE(parseTimeStamp(r, "03/05/2008 14:07:09;1", t, rest));
    EXPECT_EQ(t, at(2008, 5, 3, 14, 7, 9));
}

// A continuation line needs a non-zero time from before, then three digits and a colon followed by
// a tab or the last stamp's separator. It keeps the whole second and replaces its milliseconds, so
// 09.100 followed by "250:" gives 09.250.
TEST(StampParser, ContinuationLines) {
    StampReader r;
    TimeStamp t = 0;
    std::size_t rest = 5;
    EXPECT_FALSE(parseStampedLine(r, "250:;1.5", t, rest)) << "no previous time";
    EXPECT_EQ(rest, 0u);
    ASSERT_TRUE(parseStampedLine(r, "2008:03:05 14:07:09:100;temp=;1", t, rest));
    ASSERT_TRUE(parseStampedLine(r, "250:;temp=;2", t, rest));
    EXPECT_EQ(t, at(2008, 3, 5, 14, 7, 9, 250));
    EXPECT_EQ(rest, 0u);
    // A tab is always allowed after the digits. The result is 999 ms into the same second, not 999
    // added to the 250 before.
    ASSERT_TRUE(parseStampedLine(r, "999:\t3", t, rest));
    EXPECT_EQ(t, at(2008, 3, 5, 14, 7, 9, 999));
    // A comma differs from the ';' kept as separator, so the line is refused and t keeps its
    // value.
    EXPECT_FALSE(parseStampedLine(r, "250:,1", t, rest)) << "separator must match";
    EXPECT_FALSE(parseStampedLine(r, "25:;1", t, rest));
    EXPECT_FALSE(parseStampedLine(r, "# comment", t, rest));
}

// Each pair is read twice: once by a reader that parsed the first line and kept its memo, once by
// a copy whose memo is cleared. This is done with the date order kept and again with it switched
// between the lines. Every outcome, refusals included, must match.
TEST(StampParser, LinesOfAKnownMinuteReadAsFreshOnes) {
    // A reader that has just read the first line reads the second as a reader that forgot the
    // dates it saw: same answer, time, separator, position and date-order counters.
    struct Case {
        const char* before;
        const char* line;
        int order;
    };
    // Under month-first order "13/03/2008" is refused as month 13, so that pair checks that a
    // refused line leaves no memo behind.
    const Case cases[] = {
        {"2008:03:05 14:07:09;1", "2008:03:05 14:07:10;2", OrderYearFirst},
        {"2008:03:05 14:07:09;1", "2008:03:05 14:07:10:250;2", OrderYearFirst},
        {"2008:03:05 14:07:09:100;1", "2008:03:05 14:07:59\t2", OrderYearFirst},
        {"2008:03:05 14:07:09;1", "2008:03:05 14:07:1;2", OrderYearFirst},
        {"2008:03:05 14:07:09;1", "2008:03:05 14:07:1x;2", OrderYearFirst},
        {"2008:03:05 14:07:09;1", "2008:03:05 14:07:10:25;2", OrderYearFirst},
        {"2008:03:05 14:07:09;1", "2008:03:05 14:07:10:2x5;2", OrderYearFirst},
        {"2008:03:05 14:07:09;1", "2008:03:05 14:07:10", OrderYearFirst},
        {"2008:03:05 14:07:09;1", "2008:03:05 14:07:10:250", OrderYearFirst},
        {"2008:03:05 14:07:09;1", "2008:03:05 14:07:10=1", OrderYearFirst},
        {"2008:03:05 14:07:09;1", "2008:03:05 14:07;1", OrderYearFirst},
        {"2008:03:05 14:07:09;1", "2008:03:05 14:07:10:250=1", OrderYearFirst},
        {"2008:03:05 14:07:09;1", "2008:03:05 14:08:00;1", OrderYearFirst},
        {"2008:03:05 14:07:09;1", "2008:03:05,14:07:10;1", OrderYearFirst},
        {"05/03/2008 14:07:09;1", "05/03/2008 14:07:10;1", OrderDayFirst},
        {"05/03/2008 14:07:09;1", "05/03/2008 14:07:10:999 1", OrderDayFirst},
        {"05/03/2008 14:07:09;1", "05/03/2008 14:07:10;1", OrderMonthFirst},
        {"13/03/2008 14:07:09;1", "13/03/2008 14:07:10;1", OrderMonthFirst},
        {"14:07:09;1", "14:07:10;1", OrderYearFirst},
    };
    for (const auto& c : cases) {
        for (bool orderChanges : {false, true}) {
            StampReader warm;
            warm.dateOrder = c.order;
            TimeStamp t = 0;
            std::size_t rest = 0;
            parseTimeStamp(warm, c.before, t, rest);
            // Switching the order must stop the memo kept under the old order from being used.
            // Year-first and month-first cases switch to day-first.
            if (orderChanges) warm.dateOrder = c.order == OrderDayFirst ? OrderMonthFirst : OrderDayFirst;
            StampReader fresh = warm;
            // Only the memo differs, so separator, order and counters start equal in both readers.
            fresh.date = DateMemo{};
            TimeStamp t1 = 7, t2 = 7;
            std::size_t r1 = 99, r2 = 99;
            const bool ok1 = parseTimeStamp(warm, c.line, t1, r1);
            const bool ok2 = parseTimeStamp(fresh, c.line, t2, r2);
            const std::string what = std::string(c.before) + " then " + c.line;
            EXPECT_EQ(ok1, ok2) << what;
            EXPECT_EQ(t1, t2) << what;
            EXPECT_EQ(r1, r2) << what;
            EXPECT_EQ(warm.separator, fresh.separator) << what;
            EXPECT_EQ(warm.counters.yearFirst, fresh.counters.yearFirst) << what;
            EXPECT_EQ(warm.counters.firstIsMonth, fresh.counters.firstIsMonth) << what;
            EXPECT_EQ(warm.counters.secondIsMonth, fresh.counters.secondIsMonth) << what;
            EXPECT_EQ(warm.counters.prevFirst, fresh.counters.prevFirst) << what;
            EXPECT_EQ(warm.counters.prevSecond, fresh.counters.prevSecond) << what;
        }
    }
}
