/*
 * Checks span formatting for the sign, days, milliseconds and zero, and the two-cursor read-out,
 * including the empty result when one cursor is invalid.
 */
#include "readout.h"

#include <gtest/gtest.h>

using namespace vorn::viewer;

TEST(Readout, SpansAndDifferences) {
    struct Case {
        TimeStamp span;
        bool ms;
        const char* text;
    };
    const Case cases[] = {
        {100000, false, "00:01:40"},
        {86400000LL * 2 + 3723004, true, "2j 01:02:03.004"},
        {-61000, false, "-00:01:01"},
        {0, true, "00:00:00.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatSpan(c.span, c.ms), c.text);

    ColumnList cols(2);
    cols[0].name = "temp";
    cols[0].decimals = 2;
    cols[1].name = "hum";
    HoverInfo a{true, 1000, {20.0, 40.0}}, b{true, 101000, {22.5, 39.0}};
    // temp's two decimals give "2.50"; hum, with decimals left unset, shows 39 - 40 as "-1".
    EXPECT_EQ(cursorReadout(a, b, cols, false), "\xCE\x94t 00:01:40  temp \xCE\x94 2.50  hum \xCE\x94 -1");
    EXPECT_EQ(cursorReadout(a, HoverInfo{}, cols, false), "");
}
