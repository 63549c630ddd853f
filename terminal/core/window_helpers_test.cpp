/*
 * Tests the window helpers against fixed examples: field extraction with one or several
 * separators, empty and over-long fields, trimming of value texts and non-finite values, printer
 * font scaling, the failure line with a format-like text, and the stopwatch started near the end
 * of a day and showing a value of 1000 s or more.
 */
#include "core/window_helpers.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(WindowHelpers, FieldsAndLists) {
    EXPECT_EQ(textField("Year,Mon,Day,Hour,Min,Sec,Ms", 2, ","), "Day");
    EXPECT_EQ(textField("Year,Mon,Day,Hour,Min,Sec,Ms", 6, ","), "Ms");
    EXPECT_FALSE(textField("Year,Mon,Day,Hour,Min,Sec,Ms", 7, ",").has_value());
    EXPECT_EQ(textField("a b;c", 1, " ;"), "b");
    EXPECT_EQ(textField(",,x", 1, ","), "");
    // A 150-character field is cut to 99 characters.
    EXPECT_EQ(textField(std::string(150, 'q'), 0, ",")->size(), 99u);
    EXPECT_EQ(listFields("Store,avg,min,max"), (std::vector<std::string>{"Store", "avg", "min", "max"}));
}

TEST(WindowHelpers, PopupValueAndFailureLine) {
    EXPECT_EQ(popupValueText(12.5), "12.5");
    EXPECT_EQ(popupValueText(3.0), "3");
    EXPECT_EQ(popupValueText(-0.25), "-0.25");
    EXPECT_EQ(popupValueText(100.0), "100");
    EXPECT_EQ(popupValueText(std::nan("")), "");
    EXPECT_EQ(popupValueText(INFINITY), "");
    EXPECT_EQ(printerFontPixelHeight(14, 600), 84);
    EXPECT_EQ(controlFailureLine(860, "button", "%s", 0x50000000, 10, 4, 21, 21),
              "control id=860 <button> <%s> 50000000, xy=10/4 21/21");
}

TEST(WindowHelpers, StopwatchNeverNegative) {
    Stopwatch sw;
    EXPECT_EQ(sw.text(0), "0.0");
    sw.click();
    sw.tick(863990);                    // started shortly before midnight (time of day in tenths)
    EXPECT_EQ(sw.text(864015), "2.5");  // a monotonic clock keeps counting across midnight
    sw.click();
    sw.tick(864100);
    EXPECT_EQ(sw.state, Stopwatch::Stopped);
    // Started at 863990 and stopped at 864100, the stopwatch shows 110 tenths whatever the current
    // time.
    EXPECT_EQ(sw.text(999999), "11.0");
    sw.shown = 12345;
    EXPECT_EQ(sw.text(0), "1234");
}

}  // namespace
