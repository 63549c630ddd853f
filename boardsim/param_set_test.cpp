/*
 * Checks each model's parameter tables and the "conf" listing. The tests cover which ids a factory
 * set holds, and that the listing, read back the PC's way, gives every item with its value and
 * nothing more. They also check that lines holding several items stay short while macros and
 * channel texts stand alone, that values outside macros hold no separators, and that a factory
 * reset spares counters. readListing turns listing lines into a map keyed by item id, which the
 * round-trip test compares with the set.
 */
#include "param_set.h"

#include <gtest/gtest.h>

#include <map>

namespace vorn::boardsim {
namespace {

// Reads listing lines the way the PC does: items separated by blanks; a macro value and a
// ".name"/".type" text run to the end of the line.
std::map<std::string, std::string> readListing(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> items;
    for (const std::string& line : lines) {
        std::string_view rest = line;
        while (!rest.empty()) {
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            std::size_t eq = rest.find('=');
            if (eq == std::string_view::npos) break;
            std::string key(rest.substr(0, eq));
            rest.remove_prefix(eq + 1);
            // A key of "m" plus a digit, or one holding a dot, takes the rest of the line.
            // Example: "a1=3 a1.name=Pump room" gives a1="3" and a1.name="Pump room", so the name
            // keeps its blank.
            bool toEnd = (key.size() > 1 && key[0] == 'm' && isdigit(key[1])) || key.find('.') != std::string::npos;
            std::size_t blank = toEnd ? std::string_view::npos : rest.find(' ');
            items[key] = std::string(rest.substr(0, blank));
            rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
        }
    }
    return items;
}

TEST(ParamSet, EachModelHasTheIdsOfItsAvailabilityColumn) {
    struct Case {
        Model model;
        int firmware;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    } cases[] = {
        {Model::E,
         1404,
         {"rn", "bd", "mo", "dk", "a0", "a7", "fs", "uc", "sn"},
         {"rs0", "a8", "m0", "gp", "bb", "gry", "bm0", "lm"}},
        {Model::F, 1404, {"bb", "gp", "a15", "m0", "m9", "lm", "tr", "rn"}, {"a16", "m10", "rs0", "gf", "gry", "bm0"}},
        {Model::S,
         1404,
         {"rs0", "rs2", "a199", "m19", "gf", "grt", "gry", "gr99", "grb9", "gre99", "rq", "rq99", "bm0", "rv2", "af",
          "uc"},
         {"rn", "bd", "mo", "dk", "bb", "a200", "m20"}},
        {Model::S, 1201, {"grt"}, {"gry"}},
        {Model::Two, 1404, {"rs0", "a199", "m19", "gry"}, {"rn", "bb"}},
    };
    // The 1201 case pins the firmware threshold: gry comes only from 1202 on, so model S at 1201
    // has grt without gry.
    for (const Case& c : cases) {
        ParamSet set = factoryParams(c.model, c.firmware);
        for (const char* id : c.present) {
            EXPECT_NE(findParam(set, id), nullptr) << static_cast<char>(c.model) << " " << id;
        }
        for (const char* id : c.absent) {
            EXPECT_EQ(findParam(set, id), nullptr) << static_cast<char>(c.model) << " " << id;
        }
    }
}

TEST(ParamSet, ListingReadsBackItemForItemInEveryModel) {
    for (Model m : {Model::E, Model::F, Model::S, Model::Two}) {
        ParamSet set = siteParams(m, 1404);
        std::vector<std::string> lines = listingLines(set);
        std::map<std::string, std::string> items = readListing(lines);
        // expected counts each id plus its name and type items. Comparing it with the map size
        // catches items the listing adds beyond the set, and also ids that occur twice, since the
        // map merges equal keys.
        std::size_t expected = 0;
        for (const BoardParam& p : set.params) {
            ++expected;
            ASSERT_TRUE(items.count(p.id)) << p.id;
            EXPECT_EQ(items[p.id], p.value) << p.id;
            if (!p.name.empty()) {
                ++expected;
                EXPECT_EQ(items[p.id + ".name"], p.name);
            }
            if (!p.type.empty()) {
                ++expected;
                EXPECT_EQ(items[p.id + ".type"], p.type);
            }
        }
        EXPECT_EQ(items.size(), expected) << static_cast<char>(m);
    }
}

TEST(ParamSet, ListingLinesAreShortAndMacrosStandAlone) {
    ParamSet set = siteParams(Model::S, 1404);
    for (const std::string& line : listingLines(set)) {
        // A line escapes the length limit when it holds one item, starts with "m" (a macro), or
        // carries a channel's name or type.
        bool single = line.find(' ') == std::string::npos || line.rfind("m", 0) == 0 ||
                      line.find(".name=") != std::string::npos || line.find(".type=") != std::string::npos;
        if (!single) {
            EXPECT_LE(line.size(), kMaxListingLine) << line;
        }
        if (line[0] == 'm' && isdigit(line[1])) {
            EXPECT_EQ(line.find(" m"), std::string::npos) << "two macros on one line: " << line;
        }
    }
    ParamSet withLong = set;
    // 70 characters exceed kMaxListingLine (61), so "a5=" plus this value must form a line of its
    // own.
    findParam(withLong, "a5")->value = std::string(70, 'x');
    bool alone = false;
    for (const std::string& line : listingLines(withLong))
        if (line == "a5=" + std::string(70, 'x')) alone = true;
    EXPECT_TRUE(alone) << "an item longer than a line stands alone";
}

TEST(ParamSet, ValuesHoldNoBlankOutsideMacros) {
    for (Model m : {Model::E, Model::F, Model::S, Model::Two})
        for (const BoardParam& p : siteParams(m, 1404).params)
            if (!p.macro) {
                EXPECT_EQ(p.value.find_first_of(" ;\t"), std::string::npos) << p.id;
            }
}

TEST(ParamSet, FactoryResetRestoresConfigurationButKeepsCounters) {
    ParamSet site = siteParams(Model::S, 1404);
    ParamSet factory = factoryParams(Model::S, 1404);
    // The site set must differ from factory in "ad", or a reset that did nothing would pass.
    EXPECT_NE(findParam(site, "ad")->value, findParam(factory, "ad")->value);
    findParam(site, "a1")->name = "Renamed";
    // "ex" must still read "7" after the reset below, so the test relies on it being flagged as
    // statistics.
    findParam(site, "ex")->value = "7";
    resetToFactory(site, Model::S, 1404);
    for (const BoardParam& p : site.params) {
        const BoardParam* f = findParam(factory, p.id);
        // Every id of the reset set must exist in the factory set; statistics entries are then
        // skipped because their values may differ.
        ASSERT_NE(f, nullptr);
        if (p.statistics) continue;
        EXPECT_EQ(p.value, f->value) << p.id;
        EXPECT_EQ(p.name, f->name) << p.id;
    }
    EXPECT_EQ(findParam(site, "ex")->value, "7");
}

}  // namespace
}  // namespace vorn::boardsim
