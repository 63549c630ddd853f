// The calibration calculator's arithmetic, tables and export.
#include "inputs/calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "inputs/channel_definition.h"

namespace {

// Returns default points when the boxes are refused, so a test keeps running after the reported
// failure; the message shows the four texts.
CalibrationPoints points(char model, const char* r1, const char* v1, const char* r2, const char* v2) {
    auto p = readCalibrationPoints(model, r1, v1, r2, v2);
    EXPECT_TRUE(p.has_value()) << r1 << " " << v1 << " " << r2 << " " << v2;
    return p.value_or(CalibrationPoints{});
}

// Traced: the real 1.225 with 3 decimals scales to 1225, over a raw span of 7864320 that gives the
// multiplier 1225/7864320 with no offset, and raw 7864320 formats back to "1.225".
TEST(Calibration, ModelS) {
    ChannelOperation op;
    const CalibrationContext c{'S', 'a', 0};
    const SolveResult r = solveExpression(c, points('S', "0", "0", "7864320", "1.225"), op);
    EXPECT_TRUE(r.failureKey.empty());
    EXPECT_FLOAT_EQ(op.multiplier, static_cast<float>(1225.0 / 7864320.0));
    EXPECT_FLOAT_EQ(op.offset, 0);
    EXPECT_EQ(op.decimals, 3);
    EXPECT_EQ(formatCalculated(c, op, 7864320), "1.225");

    // Eight typed decimals: capped at 7 before scaling, so the value still comes out right.
    ChannelOperation op7;
    // "1.22500000" has 8 decimals; readCalibrationPoints caps them at 7 before scaling, so the
    // multiplier is built from 12250000 and the shown text has exactly seven decimals.
    const CalibrationPoints p7 = points('S', "0", "0", "7864320", "1.22500000");
    EXPECT_EQ(p7.decimals, 7);
    solveExpression(c, p7, op7);
    EXPECT_EQ(op7.decimals, 7);
    EXPECT_DOUBLE_EQ(std::stod(formatCalculated(c, op7, 7864320)), 1.225);
    EXPECT_EQ(formatCalculated(c, op7, 7864320), "1.2250000");
}

TEST(Calibration, ModelF) {
    const CalibrationContext c{'F', 'a', 0};
    ChannelOperation op;
    // 2500.0 with one decimal scales to 25000; 25000/65536 = 0.3814697265…, which the model F
    // "%.8f" form composes as 0.38146973 with offset +0 and 1 decimal.
    EXPECT_TRUE(solveExpression(c, points('F', "0", "0.0", "65536", "2500.0"), op).failureKey.empty());
    ChannelDefinition d;
    d.modeCode = "a";
    d.op = op;
    EXPECT_EQ(composeChannelDefinition(d, {'F', 1404}), "a*0.38146973+0,1");

    ChannelOperation scaled;
    // Typed with two decimals, yet the found operation has one decimal and an integer offset of
    // 4000, so the search gave up a decimal.
    EXPECT_TRUE(solveExpression(c, points('F', "0", "400.00", "65536", "500.00"), scaled).failureKey.empty());
    EXPECT_EQ(scaled.offsetInt, 4000);
    EXPECT_EQ(scaled.decimals, 1);

    // No decimals left to give up: the offset cannot fit, the operation stays as it was.
    ChannelOperation kept = op;
    // With no typed decimals the search has none to give up: it reports MinpNoFitF, leaves changed
    // false and keeps the operation as it was, unlike the model E search below.
    const SolveResult r = solveExpression(c, points('F', "0", "40000", "65536", "50000"), kept);
    EXPECT_EQ(r.failureKey, "MinpNoFitF");
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(kept, op);
}

TEST(Calibration, ModelEIntegerSearch) {
    const CalibrationContext c{'E', 'a', 0};
    // Both typings, with and without a decimal, must lead to the same integer operation and to the
    // same first two trace lines.
    for (auto [v1, v2] : {std::pair{"0", "10"}, std::pair{"0.0", "10.0"}}) {
        ChannelOperation op;
        const SolveResult r = solveExpression(c, points('E', "0", v1, "1023", v2), op);
        EXPECT_TRUE(r.failureKey.empty()) << v2;
        ChannelDefinition d;
        d.modeCode = "a";
        d.op = op;
        EXPECT_EQ(composeChannelDefinition(d, {'E', 600}), "a*10-115,3") << v2;
        ASSERT_GE(r.trace.size(), 2u);
        EXPECT_NE(r.trace[0].find("1.try"), std::string::npos);
        EXPECT_NE(r.trace[1].find("ddn>max"), std::string::npos);
    }
    // No span: nothing changes and the calculator says why.
    ChannelOperation same;
    same.multiplierInt = 3;
    // Equal real values give no span; the operation is left untouched, not cleared.
    const SolveResult flat = solveExpression(c, points('E', "0", "0", "1000", "0"), same);
    EXPECT_EQ(flat.failureKey, "MinpNoSpan");
    EXPECT_EQ(same.multiplierInt, 3);
    // A slope no 16-bit integer holds: the search fails and says so.
    ChannelOperation steep;
    steep.multiplierInt = 3;
    // A rise of 99999999 over one raw step needs a slope that no 16-bit integer holds; the model E
    // search then clears the operation to its default.
    const SolveResult failed = solveExpression(c, points('E', "0", "0", "1", "99999999"), steep);
    EXPECT_EQ(failed.failureKey, "MinpNoFitE");
    EXPECT_EQ(steep, ChannelOperation{});
}

TEST(Calibration, TypedNumbersRefuseNonFiniteAndHuge) {
    // Empty text, blanks, a lone sign, inf, nan and magnitudes beyond 1e12 are all refused;
    // leading blanks and trailing text after the number are accepted.
    for (const char* bad : {"", "x", "inf", "nan", "1e300", "-1e13", "  ", "+"})
        EXPECT_FALSE(typedNumber(bad).has_value()) << bad;
    EXPECT_DOUBLE_EQ(typedNumber(" 12.5x").value(), 12.5);
    EXPECT_DOUBLE_EQ(typedNumber("-.5").value(), -0.5);
    EXPECT_FALSE(readCalibrationPoints('S', "0", "0", "inf", "1").has_value());
    // A tiny factor turns the limit 1e9 into a raw value beyond 32 bits, so nothing is returned.
    EXPECT_FALSE(alarmRealToRaw(ChannelOperation{0, 0, 1e-30f, 0, 0}, 1e9).has_value());
    ChannelOperation op;
    op.multiplier = 2;
    // With multiplier 2 the real limit 5 gives 2.5, and alarmRealToRaw yields 2; the nearest-value
    // rounding is left to alarmRawNearest.
    EXPECT_EQ(alarmRealToRaw(op, 5), 2);
}

TEST(Calibration, TemperatureTableBoundaries) {
    struct Case {
        double raw;
        int subType;
        double expected;
    };
    // Table entries are 4096 raw apart, starting at -36864 for sub-type 0 and at -49152 for
    // sub-type 1; raws before the first entry or inside its first step read -19999.9, and raws
    // past the last entry read 199999.9.
    const Case cases[] = {
        {-100000, 0, -19999.9},
        {-36864, 0, -19999.9},
        {-36864 + 4095, 0, -19999.9},
        {-36864 + 4096 * 9, 0, 0.0},
        {-36864 + 4096 * 93, 0, 133442.2},
        {-36864 + 4096 * 94, 0, 199999.9},
        {1e9, 0, 199999.9},
        {-49152, 1, -19999.9},
        {-49152 + 4096 * 12, 1, 0.0},
        {-49152 + 4096 * 118, 1, 119999.9},
    };
    for (const Case& c : cases) EXPECT_NEAR(thermocoupleValue(c.raw, c.subType), c.expected, 0.01) << c.raw;
    EXPECT_EQ(thermocoupleTableInfo(0).count, 95);
    EXPECT_FLOAT_EQ(thermocoupleTableInfo(0).last, 1352.744f);
    EXPECT_EQ(thermocoupleTableInfo(1).count, 119);
    EXPECT_FLOAT_EQ(thermocoupleTableInfo(1).last, 1166.536f);
    // Half way between two entries.
    const double mid = thermocoupleValue(-36864 + 4096 * 9 + 2048, 0);
    EXPECT_NEAR(mid, 100 * 15.577 / 2, 0.01);

    struct RCase {
        double raw;
        int expected;
    };
    // Resistance entries are 122880 raw apart; negative raws clamp to the first value, 61440 falls
    // half way between -2442 and -2327 (-2384.5) and reads -2384, and anything past entry 63 reads
    // 6346.
    const RCase rcases[] = {{-5, -2442},           {0, -2442},  {122880, -2327}, {61440, -2384},
                            {63 * 122880.0, 6346}, {1e12, 6346}};
    for (const RCase& c : rcases) EXPECT_EQ(resistanceThermometerValue(c.raw), c.expected) << c.raw;
}

TEST(Calibration, ProposalsNeedPositiveStepAndKeepUnitPlain) {
    // A zero or negative raw step and a text with fewer than five fields are all refused.
    EXPECT_FALSE(parseTemperatureProposal("0,0,10,0,C").has_value());
    EXPECT_FALSE(parseTemperatureProposal("0,0,10,-5,C").has_value());
    EXPECT_FALSE(parseTemperatureProposal("0,0,10").has_value());
    // A unit holding format directives is kept and shown literally, never used as a format.
    const auto p = parseTemperatureProposal("-20.0,0,10.0,100000,%s%n degC");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->unit, "%s%n degC");
    const auto entries = proposalEntries(*p, 'S');
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0], " ");
    EXPECT_EQ(entries[1], "-20.0 %s%n degC");
    EXPECT_EQ(entries[2], "-10.0 %s%n degC");
    // Raw steps of 100000 from 0 reach 7800000 as the 79th entry; 7900000 would pass 7864320, so
    // the list stops there.
    EXPECT_EQ(entries.size(), 1u + 79u);  // raw 0 .. 7800000 within 7864320
    // Entry 3 is the first raw value plus two raw steps; entry 0, the blank entry, gives empty
    // text.
    EXPECT_EQ(proposalRawText(*p, 3), "200000");
    EXPECT_EQ(proposalRawText(*p, 0), "");
    const auto tiny = parseTemperatureProposal("0,0,1,0.0001,C");
    ASSERT_TRUE(tiny);
    // A raw step of 0.0001 would give millions of entries; the list is cut at kProposalEntriesMax
    // after the blank entry.
    EXPECT_EQ(proposalEntries(*tiny, 'S').size(), 1u + kProposalEntriesMax);
}

// Counts newline characters, so the header and the blank line count as two lines.
int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// With an empty operation the value column equals the raw value; each model contributes its own
// number of raw rows (1024, 8465, 65536) after the two header lines.
TEST(Calibration, TableTextPerModel) {
    ChannelOperation none;
    const std::string e = calibrationTableText({'E', 'a', 0}, none, "Raw\tmV\tValue");
    EXPECT_EQ(lineCount(e), 2 + 1024);
    EXPECT_EQ(e.substr(0, 14), "Raw\tmV\tValue\n\n");
    EXPECT_NE(e.find("\n1023\t2557.5\t1023\n"), std::string::npos);
    const std::string s = calibrationTableText({'S', 'a', 0}, none, "H");
    EXPECT_EQ(lineCount(s), 2 + 8465);
    EXPECT_NE(s.find("\n-600000\t-93.46\t-600000\n"), std::string::npos);
    const std::string f = calibrationTableText({'F', 'a', 0}, none, "H");
    EXPECT_EQ(lineCount(f), 2 + 65536);
    EXPECT_NE(f.find("\n65535\t2499.96\t65535\n"), std::string::npos);
}

TEST(Calibration, TablePathKeptAsChosen) {
    struct Case {
        const char* chosen;
        const char* path;
    };
    // ".txt" is added only when the file name itself has no '.', dots in folder names are ignored,
    // and the case of an existing extension is kept.
    const Case cases[] = {
        {"/home/Me/Tables/Oven", "/home/Me/Tables/Oven.txt"},
        {"/home/me/v1.2/oven", "/home/me/v1.2/oven.txt"},
        {"/home/me/Oven.TXT", "/home/me/Oven.TXT"},
        {"oven.csv", "oven.csv"},
    };
    for (const Case& c : cases) EXPECT_EQ(calibrationTablePath(c.chosen), c.path);
}

TEST(Calibration, ExportWritesFileAndReportsFailure) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vorn_cal_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "v1.2");
    const std::string path = calibrationTablePath((dir / "v1.2" / "Table").string());
    ASSERT_TRUE(exportCalibrationTable(path, {'E', 'a', 0}, ChannelOperation{}, "Raw\tmV\tValue"));
    std::stringstream text;
    text << std::ifstream(path).rdbuf();  // closed again before the folder is removed
    EXPECT_EQ(lineCount(text.str()), 2 + 1024);
    // Writing into a folder that does not exist must report false rather than create the folder.
    EXPECT_FALSE(exportCalibrationTable((dir / "missing" / "t.txt").string(), {'E', 'a', 0}, {}, "H"));
    std::filesystem::remove_all(dir);
}

}  // namespace
