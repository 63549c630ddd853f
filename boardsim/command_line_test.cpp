/*
 * Tests for the command-line helpers. splitCommands cuts a line at semicolons, except where a
 * macro definition or a name assignment takes the rest of the line. parseItems reads
 * space-separated id=value items into ConfigItem records and stops at the first malformed item.
 * isAssignment judges a line by its first word alone.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace vorn::boardsim {
namespace {

TEST(SplitCommands, CutsAtSemicolonsButMacrosAndNamesRunToTheLineEnd) {
    struct Case {
        const char* line;
        std::vector<std::string> commands;
    } cases[] = {
        {"z;conf", {"z", "conf"}},
        {"ad=100ms; as=1; an=x.adc", {"ad=100ms", "as=1", "an=x.adc"}},
        {"  ;; conf ;", {"conf"}},
        {"m3=go ; wt 5", {"m3=go ; wt 5"}},
        {"ad=5; m12=onReset,an=a.adc;wt 1", {"ad=5", "m12=onReset,an=a.adc;wt 1"}},
        {"a3.name=Oven; top", {"a3.name=Oven; top"}},
        {"mo=1;conf", {"mo=1", "conf"}},  // "mo" is no macro id
        {"", {}},
    };
    // The input line is streamed into the failure message, so a failing row names its own input
    // while the remaining rows still run.
    for (const Case& c : cases) EXPECT_EQ(splitCommands(c.line), c.commands) << c.line;
}

TEST(ParseItems, ReadsValuesNamesAndTypes) {
    std::vector<ConfigItem> items;
    // The value of a12 keeps its '*' and ',' because items are split only at spaces.
    ASSERT_TRUE(parseItems("ad=100ms as=1 a12=a*3.814685+0,2 x=a=b", items));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, "ad");
    EXPECT_EQ(items[0].text, "100ms");
    EXPECT_EQ(items[2].text, "a*3.814685+0,2");
    EXPECT_EQ(items[3].text, "a=b");  // only the first '=' splits

    items.clear();
    // A dotted .name suffix makes a Name item whose text runs to the line end, spaces included,
    // with the bare channel as its id.
    ASSERT_TRUE(parseItems("a3.name=Oven temperature", items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, ConfigItem::Kind::Name);
    EXPECT_EQ(items[0].id, "a3");
    EXPECT_EQ(items[0].text, "Oven temperature");

    items.clear();
    ASSERT_TRUE(parseItems("m3=go ; wt 5", items));
    EXPECT_EQ(items[0].text, "go ; wt 5");
}

TEST(ParseItems, StopsAtMalformedItems) {
    // The rejected forms are a seven-letter id, a dotted suffix other than name, an empty id, an
    // item with no '=', and a '-' inside the id.
    for (const char* bad : {"abcdefg=1", "a3.unit=V", "=5", "ad", "a-b=1"}) {
        std::vector<ConfigItem> items;
        EXPECT_FALSE(parseItems(bad, items)) << bad;
        EXPECT_TRUE(items.empty()) << bad;
    }
    std::vector<ConfigItem> items;
    EXPECT_FALSE(parseItems("ad=5 abcdefg=1", items));
    ASSERT_EQ(items.size(), 1u);  // what came before the bad item stays read
    EXPECT_EQ(items[0].id, "ad");
}

TEST(IsAssignment, LooksAtTheFirstWord) {
    EXPECT_TRUE(isAssignment("ad=5"));
    EXPECT_TRUE(isAssignment("ti=120000 dt=010114"));
    EXPECT_FALSE(isAssignment("conf"));
    // A later item such as x=1 does not make a line an assignment when its first word is a
    // command.
    EXPECT_FALSE(isAssignment("up data.adc x=1"));
    EXPECT_FALSE(isAssignment("=5"));
}

}  // namespace
}  // namespace vorn::boardsim
