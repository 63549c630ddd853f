/*
 * Tests the configuration line parser, each case on a freshly prepared table. A table of lines
 * checks the records each line leaves and how many it writes; other tests check free-record order
 * for unknown ids, channel presence, both hooks, and the receive-length cut.
 */
#include "config/config_line.h"

#include <gtest/gtest.h>

#include <map>

#include "config/config_test_support.h"

namespace {

// One record a case expects; description and type are compared only when not empty, so an
// expectation cannot assert an empty name or type.
struct Expect {
    std::string_view id;
    std::string_view value;
    bool present;
    std::string_view description = {};  // checked when not empty
    std::string_view type = {};         // checked when not empty
};

// written is compared with ConfigLineResult::written, which counts items applied, not distinct
// records.
struct Case {
    std::string_view line;
    std::vector<Expect> expected;  // records that must read so afterwards
    int written;
};

TEST(ConfigLine, ParserTable) {
    // 150 characters is more than the 99 that the last case expects to be stored, so it checks the
    // value cut.
    const std::string longValue(150, 'v');
    const std::string longLine = "rn=" + longValue;
    // "ad=5 abcdefg=1 as=2" shows that items before a malformed one stay applied, and "=5 ad=1"
    // that an empty key ends the line at once.
    const std::vector<Case> cases = {
        {"ad=100ms as=1 m3=go ; wt 5", {{"ad", "100ms", true}, {"as", "1", true}, {"m3", "go ; wt 5", true}}, 3},
        {"a3.name=Oven temperature", {{"a3", "", false, "Oven temperature"}}, 1},
        {"a3.type=PT100 4 wire ad=5", {{"a3", "", false, {}, "PT100 4 wire ad=5"}, {"ad", "", false}}, 1},
        {"a3.unit=V ad=5", {{"ad", "", false}, {"a3", "", false, "a3"}}, 0},
        {"abcdefg=1 ad=5", {{"ad", "", false}}, 0},
        {"ad=5 abcdefg=1 as=2", {{"ad", "5", true}, {"as", "", false}}, 1},
        {"# ad=5", {{"ad", "", false}}, 0},
        {"   # ad=5", {{"ad", "", false}}, 0},
        {"ad=5 # as=2", {{"ad", "5", true}, {"as", "", false}}, 1},
        {"a12=a*3.814685+0,2   as=x=y", {{"a12", "a*3.814685+0,2", true}, {"as", "x=y", true}}, 2},
        {"ad=\r\n", {{"ad", "", true}}, 1},
        {"ad=7\r as=1", {{"ad", "7", true}, {"as", "", false}}, 1},
        {"Ok", {}, 0},
        {"VornLog S v1404", {}, 0},
        {"=5 ad=1", {{"ad", "", false}}, 0},
        {"ad x=5", {{"ad", "", false}}, 0},
        {"m3=", {{"m3", "", true}}, 1},
        {"ad=1 ", {{"ad", "1", true}}, 1},
        {longLine, {{"rn", std::string_view(longValue).substr(0, 99), true}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A new table per case keeps one case's writes out of the next.
        ParameterTable table;
        prepareTable(table);
        const auto result = parseConfigurationLine(table, c.line);
        EXPECT_EQ(result.written, c.written);
        const auto snapshot = tableSnapshot(table);
        for (const auto& e : c.expected) {
            const auto& record = recordOf(snapshot, e.id);
            ASSERT_EQ(record.id, e.id);
            EXPECT_EQ(record.value, e.value) << e.id;
            EXPECT_EQ(record.present != 0, e.present) << e.id;
            if (!e.description.empty()) {
                EXPECT_EQ(record.description, e.description) << e.id;
            }
            if (!e.type.empty()) {
                EXPECT_EQ(record.type, e.type) << e.id;
            }
        }
        // The number of present records across the whole table must match the expectations, so a
        // stray value write to an unlisted id also fails the case.
        int present = 0;
        for (const auto& record : snapshot.records) present += record.present;
        int expectedPresent = 0;
        for (const auto& e : c.expected) expectedPresent += e.present;
        EXPECT_EQ(present, expectedPresent);
    }
}

TEST(ConfigLine, UnknownIdsTakeFreeRecordsInOrder) {
    ParameterTable table;
    prepareTable(table);
    EXPECT_EQ(parseConfigurationLine(table, "xa=1 xb=2 ad=3").written, 3);
    // Unknown ids take consecutive free records in line order, while a known id keeps the record
    // the prepared table gave it.
    EXPECT_EQ(findParameter(table, "xa"), 583);
    EXPECT_EQ(findParameter(table, "xb"), 584);
    EXPECT_EQ(findParameter(table, "ad"), 16);
}

TEST(ConfigLine, NewChannelsAreAddedOnce) {
    ParameterTable table;
    prepareTable(table);
    EXPECT_FALSE(parseConfigurationLine(table, "a3=a*2").newChannel);  // 0-15 present on model S
    // a256 is past the channel range, so it becomes a plain record; a255.name marks channel 255
    // even though it is a Name item.
    const auto first = parseConfigurationLine(table, "a20=a*2 a256=x a255.name=Last");
    EXPECT_TRUE(first.newChannel);
    const auto channels = channelPresence(table);
    EXPECT_TRUE(channels.test(20));
    EXPECT_TRUE(channels.test(255));
    // Channel 20 is already marked from the previous line, so no new channel is reported.
    EXPECT_FALSE(parseConfigurationLine(table, "a20=a*3").newChannel);
    EXPECT_EQ(parameterValue(table, "a256"), "x");  // stored in a free record, no channel
}

TEST(ConfigLine, HooksFillTypesAndReportChannels) {
    ParameterTable table;
    prepareTable(table);
    std::vector<int> updated;
    ConfigLineHooks hooks;
    std::string asked;  // the model of each question
    // Records the model letter of each question and gives a type only to values that start with
    // 't'.
    hooks.typeForMode = [&](std::string_view value, char model) {
        asked += model;
        return value.substr(0, 1) == "t" ? "Thermocouple" : "";
    };
    hooks.channelUpdated = [&](int channel) {
        updated.push_back(channel);
        (void)parameterValue(table, "ad");  // the table is unlocked by now
    };
    // Questions come from a2, a3 and the first a5: three calls, hence "SSS". a3's empty answer
    // leaves its type empty.
    parseConfigurationLine(table, "a2=t1 a3=v a5=t0 a5.type=Given", &hooks);
    const auto snapshot = tableSnapshot(table);
    EXPECT_EQ(recordOf(snapshot, "a2").type, "Thermocouple");
    EXPECT_EQ(recordOf(snapshot, "a3").type, "");
    EXPECT_EQ(recordOf(snapshot, "a5").type, "Given");
    // 5 appears twice because both a5 items wrote the record.
    EXPECT_EQ(updated, (std::vector<int>{2, 3, 5, 5}));
    // Each question names the board's model.
    EXPECT_EQ(asked, "SSS");
    // Preparing the table with another identity line changes the model letter that the hook
    // receives.
    prepareTable(table, "VornLog E v1404");
    asked.clear();
    parseConfigurationLine(table, "a1=t1", &hooks);
    EXPECT_EQ(asked, "E");
}

TEST(ConfigLine, ALineIsCutAtTheReceiveLimit) {
    ParameterTable table;
    prepareTable(table);
    // The line is first cut at kConfigLineMax, then the value is cut to 99 characters.
    std::string line = "m3=" + std::string(1200, 'x');
    parseConfigurationLine(table, line);
    EXPECT_EQ(parameterValue(table, "m3"), std::string(99, 'x'));
    // "ad=1 " (5 characters) plus kConfigLineMax-5 blanks is exactly kConfigLineMax long, so
    // "as=2" falls past the cut.
    std::string tail = "ad=1 " + std::string(kConfigLineMax - 5, ' ') + "as=2";
    parseConfigurationLine(table, tail);
    EXPECT_EQ(parameterValue(table, "ad"), "1");
    EXPECT_EQ(parameterValue(table, "as"), "");
}

}  // namespace
