// The inputs plan: which channels it draws, their options, the conflict and channel lines.
#include "inputs/wiring_plan.h"

#include <gtest/gtest.h>

#include "config/parameter_table.h"
#include "config/config_test_support.h"

namespace {

// Each record is key-tab-value lines ending in a blank line. The EF records serve inputs 0-7 and
// the S records 0-255. The tests below rely on the "set" fields: a1 has b=30k, while d ("Digital
// input") has b=10k to 5V, which the plan stores as setting "10k" with kind 1.
const char* const kOptions =
    "board\tEF\ntitle\tVoltage 10 V\ninput\t0-7\npic\t2\nmode\ta1\nset\tg=4:1,f=open,b=30k\n\n"
    "board\tEF\ntitle\tDigital input\ninput\t0-7\npic\t5\nmode\td\nset\tg=-,f=open,b=10k to 5V\n\n"
    "board\tEF\ntitle\tPull-up 30k\ninput\t0-7\npic\t5\nmode\tc0\nset\tb=30k to 5V\n\n"
    "board\tS\ntitle\tThermocouple\ninput\t0-255\npic\t6\nmode\tk0\nset\tc=T,x=D,yd=to GND\n\n"
    "board\tS\ntitle\tPt100\ninput\t0-255\npic\t4\nmode\tp0\nset\tc=R,x=-,y=1mA to 5v\n\n"
    "board\tS\ntitle\tNetwork\ninput\t0-255\npic\t1\nmode\ta7\nset\tb=4k7\n\n";

// Each test parses the same text afresh, so no test sees changes made by another.
WiringOptions options() { return parseWiringOptions(kOptions, 'e'); }

// Builds a plan source for one model with only the listed channels filled; every channel number
// must lie within the channels container.
PlanSource source(char model, std::initializer_list<std::pair<int, const char*>> values) {
    PlanSource s;
    s.model = model;
    for (auto [ch, value] : values)
        s.channels[static_cast<std::size_t>(ch)] = PlanRecord{value, "a" + std::to_string(ch), ""};
    return s;
}

// Conflict lines join the clashing channels' names with ", " for a shared group; a differential
// channel against its used partner gives the two names joined by a space.
TEST(WiringPlan, ConflictLinesPerGroup) {
    struct Case {
        const char* what;
        char model;
        std::initializer_list<std::pair<int, const char*>> values;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"F: channels 0 and 3 with different b settings", 'F', {{0, "a1*1+0,0"}, {3, "d"}}, {"Conflict a0, a3"}},
        {"same network on both: no conflict", 'F', {{0, "a1"}, {3, "a1"}}, {}},
        {"same value, other kind (to 5V)", 'F', {{0, "a1"}, {5, "c0"}}, {"Conflict a0, a5"}},
        {"every user of the group is listed", 'F', {{0, "a1"}, {1, "a1"}, {6, "d"}}, {"Conflict a0, a1, a6"}},
        {"E draws channels 0-7 only", 'E', {{0, "a1"}, {9, "d"}}, {}},
        {"S groups of 4: 0 and 4 are apart", 'S', {{0, "a7"}, {4, "p0"}}, {}},
        {"S pull-up against a network in one group", 'S', {{0, "a7"}, {1, "p0"}}, {"Conflict a0, a1"}},
        {"differential channel beside a used one", 'S', {{2, "k0,d=1"}, {3, "p0"}}, {"Conflict a2 a3"}},
        {"differential channel with a free partner", 'S', {{2, "k0,d=1"}, {4, "p0"}}, {}},
    };
    const WiringOptions o = options();
    for (const Case& c : cases) {
        // Scale 1 and offset 0 only affect the marks. "Conflict" is the word each conflict line
        // starts with.
        const WiringPlan plan = composeWiringPlan(o, source(c.model, c.values), 1, 0, "Conflict");
        EXPECT_EQ(plan.conflictLines, c.lines) << c.what;
    }
}

// Values "-", "z", "-a1", "zd" and "" all drop their channel, so only 5 and 6 remain.
TEST(WiringPlan, ChannelsOffOrEmptyAreLeftOut) {
    const WiringOptions o = options();
    const WiringPlan plan = composeWiringPlan(
        o, source('F', {{0, "-"}, {1, "z"}, {2, "-a1"}, {3, "zd"}, {4, ""}, {5, "a1"}, {6, "d"}}), 1, 0, "Conflict");
    EXPECT_EQ(plan.channels, (std::vector<int>{5, 6}));
    // Only the two kept channels fill the conflict table.
    for (int ch = 0; ch < kConflictChannels; ++ch)
        EXPECT_EQ(plan.state.conflicts[static_cast<std::size_t>(ch)].use, ch == 5 || ch == 6 ? 1 : 0) << ch;
    EXPECT_EQ(plan.conflictLines, (std::vector<std::string>{"Conflict a5, a6"}));
    ASSERT_EQ(plan.channelLines.size(), 2u);
    // A channel line is the name, a space, the optional bracketed description and type, a space,
    // then name=value. Here the description and type are empty, so "a5" is followed by two spaces.
    EXPECT_EQ(plan.channelLines[0], "a5  a5=a1");

    // Nothing left: no marks of any channel, no lines.
    const WiringPlan off = composeWiringPlan(o, source('F', {{0, "-"}, {1, "z1"}}), 1, 0, "Conflict");
    EXPECT_TRUE(off.marks.empty());
    EXPECT_TRUE(off.conflictLines.empty());
    EXPECT_TRUE(off.channelLines.empty());
}

TEST(WiringPlan, ChannelLinesNameDescriptionTypeAndValue) {
    const WiringOptions o = options();
    PlanSource s = source('F', {{2, "d"}});
    s.channels[2]->description = "Door";
    s.channels[2]->type = "Digital input";
    // A record given in full: the value, the name "a7" and the type "Voltage 10 V".
    s.channels[7] = PlanRecord{"a1*2+0,1", "a7", "Voltage 10 V"};
    // Scale 3 leaves the lines alone; "Konflikt" shows that the conflict word comes from the
    // caller.
    const WiringPlan plan = composeWiringPlan(o, s, 3, 0, "Konflikt");
    EXPECT_EQ(plan.channelLines,
              (std::vector<std::string>{"a2 [Door] Digital input a2=d", "a7 Voltage 10 V a7=a1*2+0,1"}));
    EXPECT_EQ(plan.conflictLines, (std::vector<std::string>{"Konflikt a2, a7"}));
}

// The type, when it names an option, decides over the mode: "c0" alone would pick the 30k pull-up.
TEST(WiringPlan, TypeChoosesTheOptionBeforeTheMode) {
    const WiringOptions o = options();
    PlanSource s = source('F', {{0, "c0"}});
    // By its mode "c0" is "Pull-up 30k"; the type names "Digital input", whose network is 10k.
    s.channels[0]->type = "Digital input";
    const WiringPlan plan = composeWiringPlan(o, s, 1, 0, "Conflict");
    EXPECT_EQ(plan.state.conflicts[0].setting, "10k");
    // Kind 1 is the "to 5V" form of the network, as in the "same value, other kind" case above.
    EXPECT_EQ(plan.state.conflicts[0].kind, 1);
}

TEST(WiringPlan, MarksAtScaleAndOffset) {
    const WiringOptions o = options();
    // The same single channel at scale 1 with offset 0, and at scale 20 with offset 300; the mark
    // count must not change.
    const WiringPlan small = composeWiringPlan(o, source('F', {{1, "a1"}}), 1, 0, "Conflict");
    const WiringPlan large = composeWiringPlan(o, source('F', {{1, "a1"}}), 20, 300, "Conflict");
    ASSERT_EQ(small.marks.size(), large.marks.size());
    ASSERT_FALSE(small.marks.empty());
    // The g box of channel 1: (24 s + x0 + 8 s - 1, 12 s - 1).
    EXPECT_EQ(small.marks[0].x, 31);
    EXPECT_EQ(small.marks[0].y, 11);
    EXPECT_EQ(large.marks[0].x, 24 * 20 + 300 + 8 * 20 - 1);
    // 12 × 20 - 1 = 239; the offset moves x only, not y.
    EXPECT_EQ(large.marks[0].y, 239);
    EXPECT_EQ(large.marks[0].thickness, 10);
}

// A table prepared for model F; a16 is set beside a15, the last of F's 16 channels.
TEST(WiringPlan, SourceReadsChannelsFromTheTable) {
    ParameterTable table;
    prepareTable(table, "VornLog F v603");
    setParameterValue(table, "a0", "a1");
    setParameterValue(table, "a15", "d");
    setParameterValue(table, "a16", "d");
    const PlanSource s = planSource(table);
    EXPECT_EQ(s.model, 'F');
    ASSERT_TRUE(s.channels[0].has_value());
    EXPECT_EQ(s.channels[0]->value, "a1");
    ASSERT_TRUE(s.channels[15].has_value());
    EXPECT_EQ(s.channels[15]->value, "d");
    // E and 2 have 8 channels, F and S have 16.
    EXPECT_EQ(planChannelCount('E'), 8);
    EXPECT_EQ(planChannelCount('2'), 8);
    EXPECT_EQ(planChannelCount('F'), 16);
    EXPECT_EQ(planChannelCount('S'), 16);
}

}  // namespace
