/*
 * Checks parseBoardIdentity against a table of accepted and refused lines, the 199-character cut
 * of targetText, and that builtInIdentityText forms lines the parser accepts. Through the
 * parameter table's applyBoardIdentity and prepareTable it also checks that an accepted identity
 * clears loaded values and sets the model's default channels, while a refused line leaves the
 * table as it was.
 */
#include "config/board_identity.h"

#include <gtest/gtest.h>

#include "config/config_test_support.h"
#include "config/parameter_table.h"

namespace {

TEST(BoardIdentity, LinesAcceptedAndRefused) {
    struct Case {
        std::string_view line;
        bool accepted;
        char letter;
        int version;
    };
    // The cases sit on each bound: versions 400 and 2999 pass while 399 and 3000 fail, a
    // 20-character word passes while 21 fails, and text after the version digits is ignored. A
    // doubled or leading blank, a hyphen, a digit in the model letter's place or a missing 'v'
    // fail.
    const Case cases[] = {
        {"VornLog S v1404", true, 'S', 1404},
        {"VornLog v612", true, '2', 612},
        {"VornLog E v400", true, 'E', 400},
        {"VornLog F v2999 built 2014", true, 'F', 2999},
        {"VornLog S v1404abc", true, 'S', 1404},
        {"A S v1404", true, 'S', 1404},
        {"ABCDEFGHIJ0123456789 S v1404", true, 'S', 1404},  // 20 characters
        {"ABCDEFGHIJ0123456789X S v1404", false, 0, 0},     // 21 characters
        {"VornLog S v399", false, 0, 0},
        {"VornLog S v3000", false, 0, 0},
        {"VornLog S1404", false, 0, 0},
        {"VornLog S  v1404", false, 0, 0},
        {"VornLog  S v1404", false, 0, 0},
        {"VornLog S x1404", false, 0, 0},
        {"VornLog S v", false, 0, 0},
        {"VornLog S v99999999999999", false, 0, 0},
        {"VornLog 5 v1404", false, 0, 0},
        {"Vorn-Log S v1404", false, 0, 0},
        {" VornLog S v1404", false, 0, 0},
        {"VornLog S", false, 0, 0},
        {"ad=100ms as=1", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto identity = parseBoardIdentity(c.line);
        // ASSERT stops the test at the first line accepted or refused wrongly, before its fields
        // are checked.
        ASSERT_EQ(identity.has_value(), c.accepted) << c.line;
        if (!identity) continue;
        EXPECT_EQ(identity->modelLetter, c.letter) << c.line;
        EXPECT_EQ(identity->firmwareVersion, c.version) << c.line;
        // Every line here is under 199 characters, so the whole line is kept.
        EXPECT_EQ(identity->targetText, c.line);
    }
}

TEST(BoardIdentity, TargetTextIsCutTo199Characters) {
    const std::string line = "VornLog S v1404 " + std::string(300, 'x');
    // The line is 316 characters long and is still accepted, because whatever follows the version
    // digits is ignored; only the kept text is cut.
    EXPECT_EQ(parseBoardIdentity(line)->targetText, line.substr(0, 199));
}

TEST(BoardIdentity, BuiltInTexts) {
    EXPECT_EQ(builtInIdentityText("VornLog", 'E'), "VornLog E v1404");
    EXPECT_EQ(builtInIdentityText("Divozev", 'S'), "Divozev S v1404");
    EXPECT_TRUE(parseBoardIdentity(builtInIdentityText("Divozev", 'F')));
}

TEST(BoardIdentity, AnAcceptedIdentityResetsTheTableAndTheChannels) {
    ParameterTable table;
    prepareTable(table);
    setParameterValue(table, "ad", "100ms");
    setParameterValue(table, "zz", "1");
    EXPECT_TRUE(applyBoardIdentity(table, "VornLog F v1300"));
    const auto snapshot = tableSnapshot(table);
    EXPECT_FALSE(snapshot.records[16].present);
    EXPECT_EQ(snapshot.records[16].value, "");
    EXPECT_FALSE(findParameter(table, "zz"));
    EXPECT_EQ(snapshot.identity.modelLetter, 'F');
    EXPECT_EQ(snapshot.identity.firmwareVersion, 1300);
    EXPECT_EQ(snapshot.identity.targetText, "VornLog F v1300");
    // Model F's default is 16 channels, so bits 0 to 15 are set and bit 15 is the highest.
    EXPECT_EQ(snapshot.channels.count(), 16u);  // model F: channels 0-15
    EXPECT_TRUE(snapshot.channels.test(15));
}

TEST(BoardIdentity, DefaultChannelsFollowTheModel) {
    struct Case {
        std::string_view line;
        std::size_t count;
    };
    // E and a board with no letter ('2') get 8 channels, F and S get 16; test(count - 1) checks
    // that the highest expected channel is set.
    for (const Case& c : {Case{"VornLog E v1404", 8}, Case{"VornLog v700", 8}, Case{"VornLog F v1404", 16},
                          Case{"VornLog S v1404", 16}}) {
        ParameterTable table;
        prepareTable(table, c.line);
        const auto channels = channelPresence(table);
        EXPECT_EQ(channels.count(), c.count) << c.line;
        EXPECT_TRUE(channels.test(c.count - 1)) << c.line;
    }
}

TEST(BoardIdentity, ARefusedLineChangesNothing) {
    ParameterTable table;
    prepareTable(table, "VornLog E v900");
    setParameterValue(table, "ad", "5s");
    // A version above the range, one below it, and a 21-character word: none may touch the value,
    // the model or the firmware.
    for (std::string_view line : {"VornLog S v3000", "VornLog S v399", "ABCDEFGHIJ0123456789X S v1404"}) {
        EXPECT_FALSE(applyBoardIdentity(table, line));
        EXPECT_EQ(parameterValue(table, "ad"), "5s");
        EXPECT_EQ(boardIdentity(table).modelLetter, 'E');
        EXPECT_EQ(boardIdentity(table).firmwareVersion, 900);
    }
}

}  // namespace
