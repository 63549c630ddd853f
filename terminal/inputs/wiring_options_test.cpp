// ainputs.txt reading, channel lists and mode matching.
#include "inputs/wiring_options.h"

#include <gtest/gtest.h>

namespace {

// Four records separated by blank lines: the two blank lines in a row still end only one record,
// and the third record has no title. So the options are 0 (voltage, models E and F, channels 0-7),
// 1 (thermocouple K on S) and 2 (second thermocouple K on S, channel 0 only).
const char* const kFile = "// wiring options\n"
                          "board\tEF\n"
                          "title\tVoltage 0-2.5V\n"
                          "titlef\tTension 0-2,5V\n"
                          "input\t0-7\n"
                          "mode\ta0\n"
                          "txt\tEnglish line\n"
                          "txtf\tLigne française\n"
                          "\n"
                          "\n"
                          "board\tS\n"
                          "title\tThermocouple K   // comment after the value\n"
                          "input\t0-7,12x,13\n"
                          "mode\tk0*1.5+20,1\n"
                          "\n"
                          "board\tS\n"
                          "input\t0-3\n"
                          "mode\tz\n"
                          "\n"
                          "board\tS\n"
                          "title\tThermocouple K second\n"
                          "input\t0\n"
                          "mode\tk\n";

TEST(WiringOptions, RecordsChannelsAndModels) {
    const WiringOptions w = parseWiringOptions(kFile, 'e');
    // The fixture's voltage option covers channels 0-7 only, so channel 8 on E lists nothing; '2'
    // lists what E lists.
    ASSERT_EQ(w.options.size(), 3u);  // the record without a title holds no option
    struct Case {
        int channel;
        char model;
        std::vector<int> expected;
    };
    // Channel 0 on S lists options 1 and 2 in file order; channel 13 on S lists nothing, so the
    // "13" after the stray "x" in "0-7,12x,13" is not read.
    const Case cases[] = {
        {0, 'E', {0}},    {7, 'E', {0}}, {0, 'F', {0}},  {7, 'F', {0}}, {8, 'E', {}},  {0, '2', {0}},
        {0, 'S', {1, 2}}, {7, 'S', {1}}, {12, 'S', {1}}, {13, 'S', {}}, {3, 'S', {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(optionsForChannel(w, c.channel, c.model), c.expected) << c.channel << " " << c.model;
    // The text from "//" on is cut off, but the blanks before it stay in the title, so a stored
    // type must carry them to match.
    EXPECT_EQ(w.options[1].title, "Thermocouple K   ");
}

// With 'f', the titlef and txtf lines take the place of title and txt.
TEST(WiringOptions, LanguageKeys) {
    const WiringOptions f = parseWiringOptions(kFile, 'f');
    EXPECT_EQ(f.options[0].title, "Tension 0-2,5V");
    EXPECT_EQ(f.options[0].description, "Ligne française");
    const WiringOptions e = parseWiringOptions(kFile, 'e');
    EXPECT_EQ(e.options[0].title, "Voltage 0-2.5V");
    EXPECT_EQ(e.options[0].description, "English line");
    // German file without titled lines: no titles, so no options.
    EXPECT_EQ(parseWiringOptions(kFile, 'd').options.size(), 0u);
}

TEST(WiringOptions, HundredRecordsAtMostAndTextCaps) {
    std::string file;
    // 101 records are written but only the first 100 are kept, so T100 is dropped and T99 is last.
    for (int i = 0; i < 101; ++i) file += "board\tS\ntitle\tT" + std::to_string(i) + "\ninput\t0\nmode\ta\n\n";
    const WiringOptions w = parseWiringOptions(file, 'e');
    ASSERT_EQ(w.options.size(), 100u);
    EXPECT_EQ(w.options.back().title, "T99");

    // Each line is longer than its cap: title 150 to 99, mode 80 to 49, set and propose 150 to 99.
    std::string longFile = "board\tS\ntitle\t" + std::string(150, 't') + "\nmode\t" + std::string(80, 'm') + "\nset\t" +
                           std::string(150, 's') + "\npropose\t" + std::string(150, 'p') + "\n";
    // Thirty 40-character lines joined with CR LF would exceed 1200 characters. The caps stop the
    // description between 451 and 499 characters and the hidden notes below 300.
    for (int i = 0; i < 30; ++i) longFile += "txt\t" + std::string(40, 'x') + "\nhide\t" + std::string(40, 'h') + "\n";
    const WiringOption o = parseWiringOptions(longFile, 'e').options.at(0);
    EXPECT_EQ(o.title.size(), 99u);
    EXPECT_EQ(o.mode.size(), 49u);
    EXPECT_EQ(o.settings.size(), 99u);
    EXPECT_EQ(o.proposal.size(), 99u);
    EXPECT_LT(o.description.size(), 500u);
    EXPECT_GT(o.description.size(), 450u);
    EXPECT_LT(o.hidden.size(), 300u);
    // The first description line is kept whole and is followed by the CR LF separator at offset
    // 40.
    EXPECT_EQ(o.description.substr(40, 2), "\r\n");
}

TEST(WiringOptions, InputRanges) {
    struct Case {
        const char* text;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"0-7,12x", {0, 1, 2, 3, 4, 5, 6, 7, 12}},
        {"3", {3}},
        {"254-4000000000", {254, 255}},  // bounded, no billions of turns
        {"7-5", {5, 6, 7}},              // a reversed range reads in order
        {"300,2", {2}},                  // numbers from 256 on are ignored
        {"x1", {}},
        {"1-", {}},
    };
    for (const Case& c : cases) {
        const auto set = parseInputChannels(c.text);
        std::vector<int> got;
        for (int i = 0; i < kWiringChannels; ++i)
            if (set.test(static_cast<std::size_t>(i))) got.push_back(i);
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(WiringOptions, BoardLettersOnlySetLetterBits) {
    // "~" and "{" set no bit, so only E's bit is set.
    const WiringOptions w = parseWiringOptions("board\tE~2{\ntitle\tT\ninput\t0\nmode\ta\n", 'e');
    ASSERT_EQ(w.options.size(), 1u);
    EXPECT_EQ(w.options[0].boards, boardBit('E'));
    EXPECT_EQ(boardBit('2'), boardBit('E'));
    EXPECT_EQ(boardBit('~'), 0u);
    // Lower and upper case give the same bit.
    EXPECT_EQ(boardBit('s'), boardBit('S'));
}

TEST(WiringOptions, ModeMatching) {
    struct Case {
        const char* a;
        const char* b;
        bool match;
    };
    // Each pair is checked in both orders. "k1" matches "k1*1.5+20,1" because only the number
    // after the letters counts. "a" matches "a0" because no digits read as 0. "pt" and "p0" differ
    // because a letter in either second place must be equal. An empty code matches nothing.
    const Case cases[] = {
        {"k1", "k1*1.5+20,1", true}, {"k1", "k2", false}, {"pt", "pu", false}, {"a", "a0", true},
        {"pt100", "pt100*2", true},  {"pt", "p0", false}, {"a1", "c1", false}, {"", "a", false},
        {"d", "d<1", true},          {"-", "-", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modeCodesMatch(c.a, c.b), c.match) << c.a << " ~ " << c.b;
        EXPECT_EQ(modeCodesMatch(c.b, c.a), c.match) << c.b << " ~ " << c.a;
    }
}

TEST(WiringOptions, TypeFillTakesLastMatchAndSelectionPrefersTitle) {
    const WiringOptions w = parseWiringOptions(kFile, 'e');
    // On S, options 1 (k0) and 2 (k, read as k0) both match "k0"; the fill takes the last, option
    // 2.
    EXPECT_EQ(typeForValue(w, "k0*2+1,0", 'S'), "Thermocouple K second");
    EXPECT_EQ(typeForValue(w, "a0", 'E'), "Voltage 0-2.5V");
    EXPECT_EQ(typeForValue(w, "v,c=x", 'S'), "");
    const auto listed = optionsForChannel(w, 0, 'S');
    // Without a type, the first listed match wins, option 1; with a stored title, that title wins
    // over file order.
    EXPECT_EQ(selectByChannel(w, listed, "k*1,0", ""), 1);
    EXPECT_EQ(selectByChannel(w, listed, "k*1,0", "Thermocouple K second"), 2);
    // Channel 0 on S lists {1, 2}, and the voltage option is not among them.
    EXPECT_EQ(selectByChannel(w, listed, "a", "Voltage 0-2.5V"), std::nullopt);  // not listed for S
}

// The fill only offers what the board's model offers, and a stored type that no listed option bears
// selects nothing (rather than another option that happens to match the value).
TEST(WiringOptions, TypeFillAndSelectionFollowTheModelAndTheStoredType) {
    const WiringOptions w = parseWiringOptions(kFile, 'e');
    struct Case {
        const char* value;
        char model;
        const char* type;
    };
    const Case fills[] = {
        {"a0", 'S', ""},  // the voltage option is E and F only
        {"a*3,2", 'F', "Voltage 0-2.5V"},
        {"a*3,2", '2', "Voltage 0-2.5V"},  // model 2 reads as E
        {"k0", 'E', ""},                   // no thermocouple on E
        {"k0", 'F', ""},
    };
    for (const Case& c : fills) EXPECT_EQ(typeForValue(w, c.value, c.model), c.type) << c.value << " " << c.model;
    const auto listed = optionsForChannel(w, 0, 'S');
    // A value that fits a listed option still selects nothing when the stored type names no listed
    // option.
    EXPECT_EQ(selectByChannel(w, listed, "k*1,0", "Thermocouple J"), std::nullopt);
    // Without a type, no listed option has mode a, so nothing is selected.
    EXPECT_EQ(selectByChannel(w, listed, "a*1,0", ""), std::nullopt);
}

// A board set up in one language keeps its types when the page is shown in another: the stored
// English title selects the same option in the French file, and the French title in the English one.
TEST(WiringOptions, StoredTypeInAnotherLanguageSelectsTheSameOption) {
    const WiringOptions f = parseWiringOptions(kFile, 'f');
    const WiringOptions e = parseWiringOptions(kFile, 'e');
    const auto listedF = optionsForChannel(f, 0, 'E');
    const auto listedE = optionsForChannel(e, 0, 'E');
    ASSERT_FALSE(listedF.empty());
    // The French parse keeps the English title among otherTitles, and the reverse holds too.
    EXPECT_EQ(selectByChannel(f, listedF, "a0", "Voltage 0-2.5V"), listedF.front());
    EXPECT_EQ(selectByChannel(e, listedE, "a0", "Tension 0-2,5V"), listedE.front());
    EXPECT_EQ(selectByChannel(f, listedF, "a0", "Spannung 0-2,5V"), std::nullopt);  // no such title
}

TEST(WiringOptions, ProposalFromMode) {
    // A whole multiplier and offset fill the integer fields: "*10-115,3" gives 10, -115 and 3
    // decimals; ",d=1" asks for the differential input.
    const OptionProposal p = optionProposal("a0*10-115,3,d=1");
    ASSERT_TRUE(p.operation);
    EXPECT_EQ(p.operation->multiplierInt, 10);
    EXPECT_EQ(p.operation->offsetInt, -115);
    EXPECT_EQ(p.operation->decimals, 3);
    EXPECT_EQ(p.diff, true);
    const OptionProposal s = optionProposal("k1*1.5+0.25,2");
    ASSERT_TRUE(s.operation);
    EXPECT_FLOAT_EQ(s.operation->multiplier, 1.5f);
    EXPECT_FLOAT_EQ(s.operation->offset, 0.25f);
    EXPECT_EQ(s.operation->decimals, 2);
    // A mode without "*" proposes no operation.
    EXPECT_FALSE(optionProposal("d").operation);
    // A second letter gives 1000 plus its code; digits give the range read before "*".
    EXPECT_EQ(optionMode("pt").range, 1000 + 't');
    EXPECT_EQ(optionMode("a12*3").range, 12);
}

TEST(WiringOptions, SettingsListsAndPullKinds) {
    // Blanks around codes and values are trimmed. "bad" (no "=") and "toolong" (a code longer than
    // a letter and a qualifier) are dropped, so 6 items give 4.
    const auto items = parseSettingsList(" g = 10k ,yd=to GND,x=D,b=1M to 5V,bad,toolong=1");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].code, 'g');
    EXPECT_EQ(items[0].qualifier, 0);
    EXPECT_EQ(items[0].value, "10k");
    EXPECT_EQ(items[1].code, 'y');
    EXPECT_EQ(items[1].qualifier, 'd');
    EXPECT_EQ(items[1].value, "to GND");
    EXPECT_EQ(items[3].value, "1M to 5V");
    // "5v" in lower case still reads as to 5v.
    EXPECT_EQ(pullKind("10k to 5v"), 2);
    EXPECT_EQ(pullKind("10k to GND"), 1);
    EXPECT_EQ(pullKind("open"), 0);
}

TEST(WiringOptions, DescriptionParts) {
    WiringOption o;
    o.mode = "k1";
    o.settings = "b=100k";
    o.description = "line";
    o.hidden = "note";
    o.warning = true;
    // Without debug the hidden note is left out: the plain part is mode, two blanks and settings,
    // then CR LF and the description. The warning part begins with CR LF before each warning line.
    const auto parts = optionDescription(o, false, "W1", "W2");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].text, "k1  b=100k\r\nline");
    EXPECT_EQ(parts[1].role, DescriptionPart::Warning);
    EXPECT_EQ(parts[1].text, "\r\nW1\r\nW2");
    // Debug adds the hidden notes as a third part.
    EXPECT_EQ(optionDescription(o, true, "W1", "W2").size(), 3u);
}

}  // namespace

namespace {

// The file shipped with the program: every model has options in every language.
TEST(WiringOptions, ShippedFile) {
    const std::string path = std::string(VORN_SOURCE_DIR_DEFAULT) + "/terminal/inputs/ainputs.txt";
    for (char language : {'e', 'f', 'd'}) {
        const WiringOptions w = loadWiringOptions(path, language);
        // In each language the shipped file must give at least 12 options and at least 4 on
        // channel 0 of every model.
        EXPECT_GE(w.options.size(), 12u) << language;
        for (char model : {'E', 'F', 'S', '2'}) EXPECT_GE(optionsForChannel(w, 0, model).size(), 4u) << model;
        // The same value fills the type J title in each language; the English and French titles
        // are spelled the same.
        EXPECT_EQ(typeForValue(w, "k1*0.01,1<5", 'S'), language == 'f'   ? "Thermocouple type J"
                                                       : language == 'd' ? "Thermoelement Typ J"
                                                                         : "Thermocouple type J");
    }
    EXPECT_TRUE(loadWiringOptions("/nonexistent/ainputs.txt", 'e').options.empty());
}

}  // namespace
