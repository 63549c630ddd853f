/*
 * Tests the constant templates and the locked table operations: template order and flags, language
 * choice, free-record use and reset, banner identities, text cutting, a full table, and per-model
 * availability. Each table test builds a fresh ParameterTable and prepares it from an identity
 * text and a language, then reads it back through snapshots or the lookup functions.
 */
#include "config/parameter_table.h"

#include <gtest/gtest.h>

#include "config/config_test_support.h"

namespace {

TEST(ParameterTemplate, BothTemplatesHoldTheSameIdsAndFlagsInOrder) {
    const auto& en = englishTemplate();
    const auto& fr = frenchTemplate();
    int statistics = 0;
    for (int i = 0; i < kParameterCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(en[i].id, fr[i].id);
        EXPECT_EQ(en[i].availableE, fr[i].availableE);
        EXPECT_EQ(en[i].availableF, fr[i].availableF);
        EXPECT_EQ(en[i].availableS, fr[i].availableS);
        EXPECT_EQ(en[i].statistics, fr[i].statistics);
        // Records before kTemplateUsed must carry an id and every later one must be free, which is
        // what lets setters place unknown ids at 583 onward.
        EXPECT_EQ(i >= kTemplateUsed, en[i].id.empty());
        statistics += en[i].statistics & 1;
    }
    // Exactly 16 template records have bit 0 of statistics set.
    EXPECT_EQ(statistics, 16);
}

TEST(ParameterTemplate, RecordsSitAtTheirNumbers) {
    struct Case {
        int index;
        std::string_view id;
        unsigned e, f, s, stats;
        std::string_view en, fr;
    };
    // Record 0 has an id of two spaces rather than an empty one, so it is not free. An
    // availability above 1, such as 1202 for gry, means the record exists from that firmware
    // version on.
    const Case cases[] = {
        {0, "  ", 1, 1, 1, 0, "Version", "Version"},
        {3, "sf", 1, 1, 0, 0, "Flow control", "Contr\xf4le de flux"},
        {10, "bb", 0, 1, 0, 0, "Baudrate 2. rs232", "Baudrate 2. rs232"},
        {20, "a0", 1, 1, 1, 0, "a0", "a0"},
        {28, "a8", 0, 1, 1, 0, "a8", "a8"},
        {36, "a16", 0, 0, 1, 0, "a16", "a16"},
        {219, "a199", 0, 0, 1, 0, "a199", "a199"},
        {220, "m0", 0, 1, 1, 0, "Macro 0", "Macro 0"},
        {230, "m10", 0, 0, 1, 0, "Macro 10", "Macro 10"},
        {240, "of", 1, 1, 1, 0, "Output format", "Format sortie"},
        {255, "gry", 0, 0, 1202, 0, "Graphic LCD protections", "Graphique LCD protectiones"},
        {256, "gr0", 0, 0, 1, 0, "Graphic LCD channel", "Graphique LCD canal"},
        {365, "grb9", 0, 0, 1, 0, "Graphic LCD bar graph pages", "Graphique LCD pages bar graph "},
        {465, "gre99", 0, 0, 1, 0, "Graphic LCD engine dot", "Graphique LCD machine point"},
        {466, "rq", 0, 0, 1, 0, "Remote Acquisiton", "Remote Acquisiton"},
        {566, "rq99", 0, 0, 1, 0, "Remote Acquisiton module", "Remote Acquisiton module"},
        {567, "bm0", 0, 0, 1, 1, "Rs232 max buffer fill", "Rs232 remplissage max du tampon"},
        {575, "rv2", 0, 0, 1, 1, "Rs485 Receiver overflow counter",
         "Rs485 Compteur de d\xe9"
         "bordement du r\xe9"
         "cepteur rs232"},
        {582, "uc", 1, 1, 1, 1, "Upload file counter", "Compteur pour Upload"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const auto& en = englishTemplate()[c.index];
        EXPECT_EQ(en.id, c.id);
        EXPECT_EQ(en.availableE, c.e);
        EXPECT_EQ(en.availableF, c.f);
        EXPECT_EQ(en.availableS, c.s);
        EXPECT_EQ(en.statistics, c.stats);
        EXPECT_EQ(en.description, c.en);
        EXPECT_EQ(frenchTemplate()[c.index].description, c.fr);
    }
}

TEST(ParameterTable, LanguageChoosesTheTemplate) {
    // Any letter other than 'f' selects the English template, including 'd' and unknown letters.
    for (char language : {'e', 'd', 'x'}) {
        ParameterTable table;
        prepareTable(table, "VornLog S v1404", language);
        EXPECT_EQ(tableSnapshot(table).records[3].description, "Flow control") << language;
    }
    ParameterTable french;
    prepareTable(french, "VornLog S v1404", 'f');
    EXPECT_EQ(tableSnapshot(french).records[3].description, "Contr\xf4le de flux");
}

TEST(ParameterTable, UnknownIdsTakeFreeRecordsUntilTheNextReset) {
    ParameterTable table;
    prepareTable(table);
    setRowControlId(table, 16, 5);
    // The first unknown id takes record 583, the first free one after the template's records. The
    // next unknown id takes 584, and a repeated id finds its own record again instead of a new
    // one.
    EXPECT_EQ(setParameterValue(table, "zz1", "1"), 583);
    EXPECT_EQ(setParameterValue(table, "zz2", "2"), 584);
    EXPECT_EQ(setParameterValue(table, "zz1", "3"), 583);
    EXPECT_EQ(setParameterValue(table, "ad", "10s"), 16);
    EXPECT_EQ(parameterValue(table, "zz1"), "3");

    // Resetting empties the free records again, so both unknown ids vanish. It also clears the
    // value set for "ad" while keeping the row id set before it.
    resetParametersFromTemplate(table);
    EXPECT_FALSE(findParameter(table, "zz1"));
    EXPECT_FALSE(findParameter(table, "zz2"));
    const auto snapshot = tableSnapshot(table);
    EXPECT_EQ(snapshot.records[16].value, "");
    EXPECT_EQ(snapshot.records[16].present, 0u);
    EXPECT_EQ(snapshot.records[16].rowControlId, 5u);  // the grid's row id survives a reset
    EXPECT_FALSE(anyPresent(table));
}

TEST(ParameterTable, ABannerChangesTheModelButKeepsTheValues) {
    ParameterTable table;
    prepareTable(table, "VornLog S v1404");
    setParameterValue(table, "ad", "10s");
    // Only the model letter and target text change; the value set before the banner must still be
    // readable.
    setIdentityFromBanner(table, 'F', "VornLog F download");
    const BoardIdentity identity = boardIdentity(table);
    EXPECT_EQ(identity.modelLetter, 'F');
    EXPECT_EQ(identity.targetText, "VornLog F download");
    EXPECT_EQ(parameterValue(table, "ad"), "10s");
}

TEST(ParameterTable, ValuesAreCutTo99Characters) {
    ParameterTable table;
    prepareTable(table);
    // Without an explicit max, cutText keeps 99 of the 150 characters.
    setParameterValue(table, "ad", std::string(150, 'x'));
    EXPECT_EQ(parameterValue(table, "ad"), std::string(99, 'x'));
}

TEST(ParameterTable, AFullTableStoresNothingMore) {
    ParameterTable table;
    prepareTable(table);
    // Distinct ids fill all 415 free records, 583 through 997.
    for (int i = kTemplateUsed; i < kParameterCount; ++i)
        ASSERT_TRUE(setParameterValue(table, "u" + std::to_string(i), "1"));
    // With no free record left and no matching id, the setter returns nothing and stores nothing
    // anywhere.
    EXPECT_FALSE(setParameterValue(table, "extra", "1"));
    EXPECT_FALSE(findParameter(table, "extra"));
}

TEST(ParameterTable, AvailabilityFollowsModelColumnAndFirmwareVersion) {
    struct Case {
        std::string_view identity;
        std::string_view id;
        bool available;
    };
    const Case cases[] = {
        {"VornLog S v1202", "gry", true},  {"VornLog S v1201", "gry", false}, {"VornLog S v1404", "rn", false},
        {"VornLog E v1404", "rn", true},   {"VornLog F v1404", "bb", true},   {"VornLog E v1404", "bb", false},
        {"VornLog v612", "rs0", true},     {"VornLog v612", "rn", false},  // model 2 uses S
        {"VornLog X v1404", "gf", true},   {"VornLog E v1404", "a8", false},  {"VornLog F v1404", "a15", true},
        {"VornLog F v1404", "a16", false},
    };
    for (const auto& c : cases) {
        ParameterTable table;
        prepareTable(table, c.identity);
        const auto snapshot = tableSnapshot(table);
        EXPECT_EQ(isAvailableOnBoard(recordOf(snapshot, c.id), snapshot.identity), c.available)
            << c.identity << " " << c.id;
    }
}

TEST(ParameterTable, AnUnknownReportedIdIsAvailableOnEveryModel) {
    for (std::string_view identity : {"VornLog E v1404", "VornLog F v1404", "VornLog S v1404", "VornLog v900"}) {
        ParameterTable table;
        prepareTable(table, identity);
        ParameterRecord unknown;
        unknown.id = "zz";
        // A bare record with no availability and present 0 is never available. Once set, the same
        // id becomes present and takes the "unknown but reported" path.
        EXPECT_FALSE(isAvailableOnBoard(unknown, boardIdentity(table))) << identity;
        setParameterValue(table, "zz", "1");
        const auto snapshot = tableSnapshot(table);
        EXPECT_TRUE(isAvailableOnBoard(recordOf(snapshot, "zz"), snapshot.identity)) << identity;
    }
}

}  // namespace
