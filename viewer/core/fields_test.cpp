/*
 * Tests pin down how a data line's fields are read: readValue on numbers, words and hex, and that
 * discoverColumns, valueField and splitFields give the same text for a column. They also cover the
 * cap on discovered columns, the scale of flat and ranged columns, and the shapes lineSignature
 * gives to lines. Each test builds its input inline, so no data file is needed.
 */
#include "columns.h"
#include "fields.h"
#include "formats.h"

#include <gtest/gtest.h>

using namespace vorn::viewer;

TEST(Fields, ReadValueDecimalOnly) {
    struct Case {
        const char* text;
        char separator;
        bool ok;
        double value;
    };
    // With ';' as separator "21,5" reads 21.5, but with ',' the fast path is skipped and the comma
    // is copied unchanged, so from_chars stops before it and gives 21. "-0x1A" fails in the fast
    // path at 'x', then the full parse reads only "0" with 'x' next and rejects it. "1e999"
    // overflows with no "e-" in it, so it clamps.
    const Case cases[] = {
        {"21.5", ';', true, 21.5},
        {"21,5", ';', true, 21.5},
        {"21,5", ',', true, 21},
        {" -3.25", '\t', true, -3.25},
        {"+7", ';', true, 7},
        {".5", ';', true, 0.5},
        {"1e9", ';', true, 21474836},
        {"-1e9", ';', true, -21474836},
        {"1e999", ';', true, 21474836},
        {"21.5C", ';', true, 21.5},
        {"0", ';', true, 0},
        {"info", ';', false, 0},
        {"inf", ';', false, 0},
        {"nan", ';', false, 0},
        {"0x1A", ';', false, 0},
        {"-0x1A", ';', false, 0},
        {"", ';', false, 0},
        {"-", ';', false, 0},
        {".", ';', false, 0},
        {"temp=", ';', false, 0},
    };
    for (const auto& c : cases) {
        // The value is compared only for cases that read, so the -99 start is never checked on
        // failure.
        double v = -99;
        EXPECT_EQ(readValue(c.text, c.separator, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Fields, DiscoveryAndValueFieldsSplitAlike) {
    // The separator is ';' but a tab also ends a field, for discovery and value reading alike.
    std::string line = "2008:03:05 14:07:09;temp=;21.5\thum=;40;;info=;7";
    ColumnList cols;
    ASSERT_EQ(discoverColumns(line, 19, ';', cols), 3);
    EXPECT_EQ(cols[0].name, "temp");
    EXPECT_EQ(cols[0].fieldIndex, 2);
    EXPECT_EQ(cols[0].decimals, 1);
    EXPECT_EQ(cols[1].name, "hum");
    EXPECT_EQ(cols[1].fieldIndex, 4);
    EXPECT_EQ(cols[2].name, "info");  // "info=" is a name, not infinity
    EXPECT_EQ(cols[2].fieldIndex, 7);
    for (const auto& c : cols) {
        std::string_view f;
        double v = 0;
        ASSERT_TRUE(valueField(line, 19, ';', c.fieldIndex, f));
        ASSERT_TRUE(readValue(f, ';', v));
        // From a single line, each column's minimum is the one value read.
        EXPECT_DOUBLE_EQ(v, c.min) << c.name;
        FieldSpan spans[16];
        int n = splitFields(line, 19, ';', spans, 16);
        ASSERT_LT(c.fieldIndex, n);
        EXPECT_EQ(line.substr(spans[c.fieldIndex].start, spans[c.fieldIndex].length), f);
    }
    std::string_view f;
    // The line has fields 0 to 7 only, so field 9 is not there.
    EXPECT_FALSE(valueField(line, 19, ';', 9, f));

    ColumnList plain;
    // Unnamed space-separated values get numbered names, and "21.50" gives two decimals.
    ASSERT_EQ(discoverColumns("05/03/2008 14:07:09 21.50 40", 19, ' ', plain), 2);
    EXPECT_EQ(plain[0].name, "col 1");
    EXPECT_EQ(plain[0].decimals, 2);
    EXPECT_EQ(plain[1].name, "col 2");
}

TEST(Fields, TwentyColumnsWithoutTerminator) {
    std::string line = "2008:03:05 14:07:09";
    for (int i = 0; i < 25; ++i) line += ";" + std::to_string(i);
    ColumnList cols;
    // Twenty-five values are offered, but discovery stops at kMaxColumns; the last column kept is
    // field 20.
    EXPECT_EQ(discoverColumns(line, 19, ';', cols), kMaxColumns);
    ASSERT_EQ(cols.size(), std::size_t(kMaxColumns));
    EXPECT_EQ(cols.back().fieldIndex, 20);
    for (const auto& c : cols) {
        EXPECT_GE(c.colour, 1);
        EXPECT_LE(c.colour, 15);
    }
}

TEST(Fields, ScaleKeepsFlatColumnsAtHalfHeight) {
    for (double v : {0.0, 5.0, -5.0}) {
        ColumnRecord c;
        c.low = c.high = v;
        updateScale(c);
        // The mapping is offset + value * factor: a flat column puts its one value at 0.5, a
        // ranged one puts low at 0 and high at 1.
        EXPECT_DOUBLE_EQ(c.offset + v * c.factor, 0.5) << v;
    }
    ColumnRecord c;
    c.low = -5;
    c.high = 35;
    updateScale(c);
    EXPECT_DOUBLE_EQ(c.offset + -5 * c.factor, 0.0);
    EXPECT_DOUBLE_EQ(c.offset + 35 * c.factor, 1.0);
}

TEST(Fields, Signatures) {
    std::string buf;
    // The stamp becomes "D" and each number, with its sign and point or comma, becomes "9", digits
    // in names too ("t1=" to "t9="). The spaces and "# note" after the last value are dropped;
    // npos means no stamp, and a blank line gives an empty signature.
    EXPECT_EQ(lineSignature("2008:03:05 14:07:09;temp=;-21.5;t1=;40  # note", 19, ';', buf), "D;temp=;9;t9=;9");
    EXPECT_EQ(lineSignature("250:;temp=;21,5", 4, ';', buf), "D;temp=;9");
    EXPECT_EQ(lineSignature("Logger 12 start", std::string_view::npos, ';', buf), "Logger 9 start");
    EXPECT_EQ(lineSignature("   \t", std::string_view::npos, ';', buf), "");
}
