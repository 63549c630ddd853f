/*
 * Tests the download plan and its sender by building a ParameterTable from an identity line and
 * optional configuration lines, then planning from a snapshot of that table. The helpers split
 * each planned line back into items at "; " and look items up either by their whole text or by the
 * id before '='. The cases check which ids a model and firmware get, where macros and gf go, how
 * long items are placed, which values are refused, and when runDownload stops.
 */
#include "config/config_download.h"

#include <gtest/gtest.h>

#include "config/config_line.h"
#include "config/config_test_support.h"

namespace {

// Splits one download line at every "; "; a line without a separator is a single item, so "rs0=;
// rs1=" gives "rs0=" then "rs1=", with pos jumping past both separator characters.
std::vector<std::string> itemsOf(const std::string& line) {
    std::vector<std::string> items;
    std::size_t pos = 0;
    while (true) {
        const auto sep = line.find("; ", pos);
        items.push_back(line.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos));
        if (sep == std::string::npos) break;
        pos = sep + 2;
    }
    return items;
}

// Items of every line, flattened in sending order.
std::vector<std::string> allItems(const DownloadPlan& plan) {
    std::vector<std::string> items;
    for (const auto& line : plan.lines)
        for (auto& item : itemsOf(line)) items.push_back(item);
    return items;
}

bool hasItem(const DownloadPlan& plan, std::string_view item) {
    for (const auto& i : allItems(plan))
        if (i == item) return true;
    return false;
}
// The id is the text before the first '='; an item without '=' counts whole as its id, since find
// returns npos.
bool hasId(const DownloadPlan& plan, std::string_view id) {
    for (const auto& i : allItems(plan))
        if (i.substr(0, i.find('=')) == id) return true;
    return false;
}

// The identity goes to prepareTable before the lines are parsed in order, and the plan is made
// from a snapshot, as the download itself does.
DownloadPlan planFor(std::string_view identity, std::initializer_list<std::string_view> lines = {}) {
    ParameterTable table;
    prepareTable(table, identity);
    for (auto line : lines) parseConfigurationLine(table, line);
    return planDownload(tableSnapshot(table));
}

// The length rule as the plan keeps it: no empty line, and a line over kDownloadLineMax only when
// it holds exactly one item.
void expectLineShapes(const DownloadPlan& plan) {
    for (const auto& line : plan.lines) {
        EXPECT_FALSE(line.empty());
        if (line.size() > kDownloadLineMax) {
            EXPECT_EQ(itemsOf(line).size(), 1u) << line;
        }
    }
}

TEST(ConfigDownload, ModelSWithNothingLoaded) {
    const auto plan = planFor("VornLog S v1404");
    expectLineShapes(plan);
    EXPECT_TRUE(plan.refused.empty());
    // The first line starts with the rs family, each member sent with an empty value.
    EXPECT_EQ(plan.lines.front().substr(0, 16), "rs0=; rs1=; rs2=");
    for (int n = 0; n < 16; ++n) EXPECT_TRUE(hasItem(plan, "a" + std::to_string(n) + "=")) << n;
    EXPECT_FALSE(hasId(plan, "a16"));
    EXPECT_FALSE(hasId(plan, "rn"));     // not on model S
    EXPECT_TRUE(hasItem(plan, "gry="));  // firmware 1404 >= 1202
    for (auto id : {"bm0", "bv2", "rv1", "af", "av", "ex", "dr", "de", "dg", "uc", "  "})
        EXPECT_FALSE(hasId(plan, id)) << id;
    for (auto id : {"rq", "rq0", "rq9", "gr0", "grb0", "gre0", "grt"}) EXPECT_TRUE(hasId(plan, id)) << id;
    for (auto id : {"rq10", "gr1", "grb1", "gre1", "gre99"}) EXPECT_FALSE(hasId(plan, id)) << id;
    // Macros m0-m2 each alone at the end, m3 and later only with a value.
    ASSERT_GE(plan.lines.size(), 3u);
    // The last three lines are the macros, one per line.
    const std::vector<std::string> tail(plan.lines.end() - 3, plan.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"m0=", "m1=", "m2="}));
    EXPECT_FALSE(hasId(plan, "m3"));
}

TEST(ConfigDownload, OlderFirmwareLacksGry) { EXPECT_FALSE(hasId(planFor("VornLog S v1201"), "gry")); }

TEST(ConfigDownload, LaterFamilyMembersAreSentOnlyWithAValue) {
    // One parsed line sets several later family members and a macro whose value holds " ; ", which
    // a macro may carry.
    const auto plan = planFor("VornLog S v1404", {"a16=a*2 rq10=x gr1=y grb1=z gre1=w m5=go ; wt 5"});
    for (auto item : {"a16=a*2", "rq10=x", "gr1=y", "grb1=z", "gre1=w"}) EXPECT_TRUE(hasItem(plan, item)) << item;
    EXPECT_EQ(plan.lines.back(), "m5=go ; wt 5");
}

TEST(ConfigDownload, GfEndsItsLine) {
    const auto plan = planFor("VornLog S v1404", {"gf=host,user,dir"});
    expectLineShapes(plan);
    int found = 0;
    for (const auto& line : plan.lines) {
        const auto items = itemsOf(line);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].substr(0, 3) == "gf=") {
                ++found;
                EXPECT_EQ(i, items.size() - 1) << line;
            }
    }
    EXPECT_EQ(found, 1);
}

TEST(ConfigDownload, ALongItemStandsAlone) {
    // "ad=" plus 80 characters makes 83, over the 61 limit, so the item must be a line of its own.
    const std::string value(80, 'q');
    const auto plan = planFor("VornLog S v1404", {"ad=" + value});
    expectLineShapes(plan);
    EXPECT_NE(std::find(plan.lines.begin(), plan.lines.end(), "ad=" + value), plan.lines.end());
}

TEST(ConfigDownload, ModelESendsNoMacrosAndItsOwnColumn) {
    const auto plan = planFor("VornLog E v1404", {"m0=x"});
    EXPECT_FALSE(hasId(plan, "m0"));
    EXPECT_TRUE(hasId(plan, "rn"));
    EXPECT_TRUE(hasId(plan, "a7"));
    EXPECT_FALSE(hasId(plan, "a8"));
    EXPECT_FALSE(hasId(plan, "rs0"));
}

TEST(ConfigDownload, UnknownReportedIdsAreSent) {
    const auto plan = planFor("VornLog S v1404", {"zq=4"});
    EXPECT_TRUE(hasItem(plan, "zq=4"));
}

TEST(ConfigDownload, ValuesThatWouldRunAnotherCommandAreRefused) {
    struct Case {
        std::string_view line;
        std::string_view id;
    };
    // A ';' in a plain value, a control character in a macro, a tab in a value and a ';' inside an
    // id: each case refuses exactly that id and leaves it out of the lines.
    for (const Case& c : {Case{"ad=1;z", "ad"}, Case{"m4=go\x01", "m4"}, Case{"as=a\tb", "as"}, Case{"z;q=1", "z;q"}}) {
        const auto plan = planFor("VornLog S v1404", {c.line});
        EXPECT_EQ(plan.refused, (std::vector<std::string>{std::string(c.id)})) << c.line;
        EXPECT_FALSE(hasId(plan, c.id)) << c.line;
    }
    EXPECT_TRUE(planFor("VornLog S v1404", {"m4=go ; wt 5"}).refused.empty());
    EXPECT_EQ(unsafeItemReason("ad", "1;z"), "';'");
    EXPECT_EQ(unsafeItemReason("m1", "a\nb"), "0x0a");
    EXPECT_EQ(unsafeItemReason("m1", "a;b"), "");
}

TEST(ConfigDownload, AnErrorReplyStopsAfterThatLine) {
    const auto plan = planFor("VornLog S v1404");
    ASSERT_GT(plan.lines.size(), 5u);
    std::vector<std::string> sent;
    // The third send fails, so three lines go out and only the first two count as answered.
    const int answered = runDownload(plan, [&](std::string_view line) {
        sent.emplace_back(line);
        return sent.size() == 3 ? 0 : 1;
    });
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(sent, std::vector<std::string>(plan.lines.begin(), plan.lines.begin() + 3));
}

TEST(ConfigDownload, AStopRequestEndsTheDownloadBetweenLines) {
    const auto plan = planFor("VornLog S v1404");
    std::atomic<bool> stop{false};
    int sent = 0;
    // Stop is set while the second line is being sent; only two sends happen, so the flag is read
    // before each further line.
    runDownload(
        plan,
        [&](std::string_view) {
            if (++sent == 2) stop = true;
            return 1;
        },
        &stop);
    EXPECT_EQ(sent, 2);
}

}  // namespace
