// Keyboard letters of the menu bar.
#include "core/menu_mnemonics.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuMnemonics, EachTitleTakesItsFirstFreeLetter) {
    struct Case {
        std::vector<std::string> titles;
        std::vector<std::string> marked;
    };
    const Case cases[] = {
        {{"Configuration", "Communication", "Tools", "Clear", "Stop", "Help"},
         {"&Configuration", "C&ommunication", "&Tools", "C&lear", "&Stop", "&Help"}},
        {{"Konfiguration", "Kommunikation", "Werkzeuge", "Löschen", "Stop", "Hilfe"},
         {"&Konfiguration", "K&ommunikation", "&Werkzeuge", "&Löschen", "&Stop", "&Hilfe"}},
        {{"Ab", "ab", "ba"}, {"&Ab", "a&b", "ba"}},  // no free letter left
        {{"R&D", "D"}, {"&R&&D", "&D"}},             // '&' of the text shows as written
        {{"Élan", "1x"}, {"\xC3\x89&lan", "1&x"}},   // only A-Z are keys
    };
    for (const Case& c : cases) EXPECT_EQ(menuTitlesWithMnemonics(c.titles), c.marked) << c.titles.front();
}

}  // namespace
