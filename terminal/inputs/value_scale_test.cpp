// Nice steps, their formats and label values: the tables, and inputs that must not hang.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "inputs/value_scale.h"

TEST(ValueScale, NiceStepTable) {
    struct Case {
        double x;
        bool up;
        double step;
    } cases[] = {
        {7, true, 10},       {7, false, 5},  {0.3, true, 0.5},   {0.3, false, 0.2},       {1, true, 1},
        {1, false, 1},       {2, true, 2},   {2.1, true, 5},     {10, false, 10},         {99, true, 100},
        {0.05, false, 0.05}, {-7, true, 10}, {1234, true, 2000}, {0.00013, true, 0.0002}, {12, false, 10},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(niceStep(c.x, c.up), c.step) << c.x << " " << c.up;
}

TEST(ValueScale, ScaleFormatTable) {
    struct Case {
        double d;
        const char* format;
    } cases[] = {
        {2, "%.0f"},      {50, "%.0f"},
        {1.99, "%.1f"},   {0.2, "%.1f"},
        {0.02, "%.2f"},   {0.002, "%.3f"},
        {0.0002, "%.4f"}, {0.0001, "%f"},
        {0, "%f"},        {std::numeric_limits<double>::quiet_NaN(), "%f"},
    };
    for (const Case& c : cases) EXPECT_STREQ(scaleFormat(c.d), c.format) << c.d;
}

// Inputs that used to loop for ever or divide by zero come back, with few labels.
TEST(ValueScale, DegenerateInputsReturnWithinABound) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {0.0, nan, inf, -inf, 1e-320}) {
        EXPECT_EQ(niceStep(x, true), 0) << x;
        EXPECT_EQ(niceStep(x, false), 0) << x;
    }
    // 1e9 ... 1e9+512 in single precision: the step is below half an ulp of the ends.
    const float lo = 1e9f, hi = 1e9f + 512;
    for (int height : {0, 1, 5, 10, 66, 5000}) {
        const double step = verticalLabelStep(static_cast<double>(hi) - lo, height, 13);
        const auto values = scaleValues(lo, hi, step);
        EXPECT_LE(values.size(), static_cast<std::size_t>(kMaxScaleLabels)) << height;
        for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]);
    }
    // A row shorter than its text (10 pixels, 13-pixel text) still has one slot.
    EXPECT_GT(verticalLabelStep(100, 10, 13), 0);
    EXPECT_EQ(verticalLabelStep(100, 10, 0), niceStep(10, true));
    EXPECT_EQ(horizontalLabelStep(100, 0, 30), 0);
    EXPECT_EQ(horizontalLabelStep(nan, 500, 30), 0);
    // A tiny step over a huge range is coarsened instead of giving millions of labels.
    EXPECT_LE(scaleValues(0, 1e9, horizontalLabelStep(1e9, 100000, 0)).size(),
              static_cast<std::size_t>(kMaxScaleLabels));
    EXPECT_TRUE(scaleValues(0, 1e9, 1e-3).empty());
    EXPECT_TRUE(scaleValues(0, 1, 0).empty());
    EXPECT_TRUE(scaleValues(0, 1, nan).empty());
    EXPECT_TRUE(scaleValues(nan, 1, 0.1).empty());
    // Multiples beyond 2^53 still count to an end.
    EXPECT_LE(scaleValues(1e17, 1e17 + 100, 1).size(), static_cast<std::size_t>(kMaxScaleLabels));
    EXPECT_EQ(scaleValues(0, 1, 0.25), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
}

// The scale boxes show their ends with the digits of the scale's range, not the float's own.
TEST(ValueScale, ScaleEndTextRoundsToTheRange) {
    struct Case {
        double value, low, high;
        const char* text;
    };
    const Case cases[] = {
        {-93.46008, -93.46008, 1225.0, "-93"},  // model S millivolts
        {1225.0, -93.46008, 1225.0, "1225"},
        {-0.3, -0.3, 0.5, "-0.300"},
        {12.3456, 0, 1000, "12"},
        {12.3456, 0, 100, "12.3"},
        {12.3456, 0, 10, "12.35"},
        {-0.4, -0.4, 1000, "0"},  // no "-0"
        {5, 5, 5, "5"},           // an empty range keeps the number
    };
    for (const Case& c : cases) EXPECT_EQ(scaleEndText(c.value, c.low, c.high), c.text) << c.value;
}
