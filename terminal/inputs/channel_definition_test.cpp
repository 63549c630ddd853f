// Channel definitions: composing per model, parsing, round trips, short numbers, character checks.
#include "inputs/channel_definition.h"

#include <gtest/gtest.h>

namespace {

// Only the mode code and the operation are set here, so each case below changes just the one or
// two fields it is about and leaves every other field at its default.
ChannelDefinition withOperation(const char* mode, ChannelOperation op) {
    ChannelDefinition d;
    d.modeCode = mode;
    d.op = op;
    return d;
}

// Each case gives a definition, a board kind (model letter and firmware number) and the exact text
// expected. On model E, multiplierInt 10, offsetInt -115 and 3 decimals compose to "a*10-115,3".
// On model S, an all-zero operation is left out ("a,l=0"), while a multiplier of 1 writes
// "a*1,0,l=0", where 0 is the decimals. A digital alarm appears as "d>1" on F firmware 603 but not
// at all on 602.
TEST(ChannelDefinition, ComposePerModel) {
    ChannelOperation e;
    e.multiplierInt = 10;
    e.offsetInt = -115;
    e.decimals = 3;
    ChannelOperation s1;
    s1.multiplier = 1;
    ChannelOperation f;
    f.multiplier = 0.38146973f;
    f.decimals = 1;
    ChannelDefinition eAlarms = withOperation("a", e);
    eAlarms.lowAlarm = 5;  // model E writes no alarms
    eAlarms.highAlarm = 7;
    // An empty operation: multiplier, offset and decimals are all zero.
    ChannelDefinition sStore = withOperation("a", {});
    sStore.storage = kStorageMinimum | kStorageMaximum;
    ChannelDefinition sNone = withOperation("a", {});
    sNone.storage = 0;
    ChannelDefinition digital = withOperation("d", {});
    digital.digitalAlarm = DigitalAlarm::WhenOne;
    ChannelDefinition oldF = withOperation("a", f);
    oldF.lowAlarm = 3;
    ChannelDefinition expression = withOperation("v", {});
    expression.expression = "abc+1";
    ChannelDefinition named = withOperation("a", {});
    // The name is an empty string, not absent; the case below expects no n= element for it.
    named.name = std::string();
    struct Case {
        ChannelDefinition d;
        BoardKind board;
        const char* expected;
    };
    // The last three cases show that an empty mode composes to "-", "pt100" composes to "pt", and
    // "k12*3" composes to "k12".
    const Case cases[] = {
        {eAlarms, {'E', 600}, "a*10-115,3"},
        {named, {'S', 1404}, "a,l=0"},
        {withOperation("a", s1), {'S', 1404}, "a*1,0,l=0"},
        {withOperation("a", f), {'F', 1404}, "a*0.38146973+0,1"},
        {sStore, {'S', 1404}, "a,l=0,m=mM"},
        {sNone, {'S', 1404}, "a,l=0"},
        {digital, {'F', 603}, "d>1"},
        {digital, {'F', 602}, "d"},
        {oldF, {'F', 500}, "a*0.38146973+0,1"},
        {expression, {'S', 1404}, "v,l=0,c=abc+1"},
        {withOperation("", {}), {'E', 600}, "-"},
        {withOperation("pt100", {}), {'E', 600}, "pt"},
        {withOperation("k12*3", {}), {'E', 600}, "k12"},
    };
    // Streaming the expected text names the failing case in the report.
    for (const Case& c : cases) EXPECT_EQ(composeChannelDefinition(c.d, c.board), c.expected) << c.expected;
}

// On model S firmware 1404, each text parses and composes back to itself, including the name, the
// LCD and storage elements, the d= and p= elements and an expression.
TEST(ChannelDefinition, RoundTripsUnchanged) {
    const BoardKind s{'S', 1404};
    const char* const values[] = {
        "k1*1.5+20,1<100>900,n=Oven,l=0,m=amM",
        "a*0.0001557668,3,l=0",
        "a*2-0.5,2,d=1,p=3,l=4",
        "v*1,2,l=0,c=a1+a2",
    };
    for (const char* v : values) EXPECT_EQ(composeChannelDefinition(parseChannelDefinition(v), s), v);
    EXPECT_EQ(composeChannelDefinition(parseChannelDefinition("a*10-115,3"), {'E', 600}), "a*10-115,3");
    // A '.' before the decimals parses like ',', so this text composes to the comma form.
    EXPECT_EQ(composeChannelDefinition(parseChannelDefinition("a*10-115.3"), {'E', 600}), "a*10-115,3");
    // F firmware 700 keeps the "<5>9" alarms, which the F 500 case of the composing test drops.
    EXPECT_EQ(composeChannelDefinition(parseChannelDefinition("a*0.38146973+0,1<5>9"), {'F', 700}),
              "a*0.38146973+0,1<5>9");
}

// The elements before the unknown "x=5" are read and everything after it is dropped. So n=Test is
// never read, the name stays absent and the digital alarm keeps WhenZero.
TEST(ChannelDefinition, ParseStopsAtUnknownElement) {
    const ChannelDefinition d = parseChannelDefinition("a*3.814685+0,2<100>900,x=5,n=Test");
    EXPECT_FLOAT_EQ(d.op.multiplier, 3.814685f);
    EXPECT_EQ(d.op.decimals, 2);
    EXPECT_EQ(d.lowAlarm, 100);
    EXPECT_EQ(d.highAlarm, 900);
    EXPECT_FALSE(d.name.has_value());
    EXPECT_EQ(d.digitalAlarm, DigitalAlarm::WhenZero);

    const ChannelDefinition n = parseChannelDefinition("a,n=Oven;conf,l=2");
    EXPECT_EQ(n.name, "Oven");
    EXPECT_EQ(n.lcd, 0);  // ';' ends the name, and the reading
    // "m=x" leaves storage at kStorageAverage, and the expression "a b" is cut at the blank to
    // "a".
    const ChannelDefinition m = parseChannelDefinition("k1,m=x,c=a b");
    EXPECT_EQ(m.modeCode, "k1");
    EXPECT_EQ(m.storage, kStorageAverage);
    EXPECT_EQ(m.expression, "a");
}

// For each value, shortNumber gives the plain text and shortSignedNumber the same text with a
// sign. Non-negative values get '+', -20 keeps its own minus, and zero gives an empty signed text.
TEST(ChannelDefinition, ShortNumbers) {
    struct Case {
        double x;
        const char* plain;
        const char* sign;
    };
    // The first value is the float nearest 3.814685, widened back to double, so the expected
    // digits are those of the float. 1e-13 prints as twelve zero decimals rather than in exponent
    // form.
    const Case cases[] = {
        {static_cast<float>(3.814685), "3.8146851", "+3.8146851"},
        {2, "2", "+2"},
        {0.5, "0.5", "+0.5"},
        {0, "0", ""},
        {-20, "-20", "-20"},
        {123456789, "123456789", "+123456789"},
        {1e-13, "0.000000000000", "+0.000000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortNumber(c.x), c.plain) << c.x;
        EXPECT_EQ(shortSignedNumber(c.x), c.sign) << c.x;
    }
}

// Each check returns the first refused character, or nullopt when the text passes. ';', blank, ','
// and tab are refused in both names and expressions; '=' is refused only in names; '*' and '+'
// pass in both.
TEST(ChannelDefinition, UnsafeCharacters) {
    struct Case {
        const char* text;
        std::optional<char> name;
        std::optional<char> expression;
    };
    const Case cases[] = {
        {"Oven", std::nullopt, std::nullopt},
        {"x;z", ';', ';'},
        {"a b", ' ', ' '},
        {"a,b", ',', ','},
        {"a=b", '=', std::nullopt},
        {"a\tb", '\t', '\t'},
        {"a*2+1", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unsafeNameCharacter(c.text), c.name) << c.text;
        EXPECT_EQ(unsafeExpressionCharacter(c.text), c.expression) << c.text;
    }
    // A printable character is shown quoted, a blank as the word "blank", and a tab in caret form.
    EXPECT_EQ(describeCharacter(';'), "';'");
    EXPECT_EQ(describeCharacter(' '), "blank");
    EXPECT_EQ(describeCharacter('\t'), "^I");
}

}  // namespace
