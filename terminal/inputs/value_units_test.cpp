// The unit a value is shown in, from the display mode and the channel's wiring option (its `unit`
// line or its temperature proposal), and finding a channel page by a typed text.
#include <gtest/gtest.h>

#include "inputs/channel_choice.h"
#include "inputs/value_units.h"

namespace {

// Reads the ainputs.txt kept in the source tree in language e, so the cases below depend on that
// file's records.
WiringOptions shippedOptions() {
    return loadWiringOptions(std::string(VORN_SOURCE_DIR_DEFAULT) + "/terminal/inputs/ainputs.txt", 'e');
}

}  // namespace

TEST(ValueUnits, ByDisplayModeAndWiringOption) {
    const WiringOptions w = shippedOptions();
    ASSERT_FALSE(w.options.empty());
    struct Case {
        DisplayMode mode;
        char model;
        int channel;
        const char* value;
        const char* type;
        const char* unit;
    };
    // Each case feeds channelRealUnit into displayUnit. Rows with an empty type fall back to the
    // mode code. Millivolt mode names mV even for channel 40, which has no option.
    const Case cases[] = {
        {DisplayMode::Millivolt, 'S', 2, "k0*0.01,1,l=0", "Thermocouple type K", "mV"},
        {DisplayMode::Raw, 'S', 2, "k0*0.01,1,l=0", "Thermocouple type K", ""},
        {DisplayMode::Real, 'S', 2, "k0*0.01,1,l=0", "Thermocouple type K", "°C"},  // from its proposal
        {DisplayMode::Real, 'S', 2, "k0*0.01,1,l=0", "", "°C"},                     // by its mode code
        {DisplayMode::Real, 'S', 9, "p*1,1,l=0", "Resistance thermometer Pt100", "°C"},
        {DisplayMode::Real, 'S', 3, "c0*2,1,l=0", "Current 4 to 20 mA", "mA"},
        {DisplayMode::Real, 'F', 3, "c*0.03814697+0,2", "Current 4 to 20 mA", "mA"},
        {DisplayMode::Real, 'S', 0, "a1*0.0012715657,3,l=0", "Voltage 0 to 10 V", "V"},
        {DisplayMode::Real, 'S', 4, "d,l=0", "Digital input", ""},  // an option without a unit
        {DisplayMode::Real, 'S', 4, "v,l=0,c=a+b", "Abc expression", ""},
        {DisplayMode::Real, 'S', 40, "a*2,1,l=0", "", ""},  // no option for channel 40
        {DisplayMode::Real, 'E', 7, "k*4+0,1", "", ""},     // no thermocouple on model E
        {DisplayMode::Millivolt, 'S', 40, "-", "", "mV"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayUnit(c.mode, channelRealUnit(w, c.channel, c.model, c.value, c.type)), c.unit)
            << c.value << " " << c.type << " mode " << static_cast<int>(c.mode);
    EXPECT_EQ(withUnit("12.500000", "°C"), "12.500000 °C");
    EXPECT_EQ(withUnit("12.5", ""), "12.5");
    // Empty text stays empty, so a unit is never shown without a value.
    EXPECT_EQ(withUnit("", "mV"), "");
}

TEST(ValueUnits, UnitLineBeatsTheProposalsUnit) {
    // Two records split by a blank line, named by the plain title key under language e. The first
    // has no unit line, so its unit is the proposal's fifth field with the spaces trimmed. The
    // second's unit line beats its proposal's x.
    const WiringOptions w = parseWiringOptions("board\tS\ninput\t0-3\ntitle\tOven\nmode\tk0\n"
                                               "propose\t0,-36864,100,26300, °F \n\n"
                                               "board\tS\ninput\t0-3\ntitle\tFlow\nmode\ta0\nunit\tl/min\n"
                                               "propose\t0,0,1,100,x\n\n",
                                               'e');
    ASSERT_EQ(w.options.size(), 2u);
    EXPECT_EQ(optionUnit(w.options[0]), "°F");
    EXPECT_EQ(optionUnit(w.options[1]), "l/min");
}

// A typed text matches a channel number, an a-prefixed id in either case with spaces around it, or
// part of a name. A number with no page, such as 1 or 99999, gives nothing.
TEST(ChannelChoice, TypedNumbersIdsAndNames) {
    const std::vector<ChannelEntry> entries = {
        {0, "Supply voltage"}, {2, "Oven temperature"}, {19, ""}, {150, "a150"}, {199, "Tank level"}};
    struct Case {
        const char* typed;
        std::optional<int> channel;
    };
    const Case cases[] = {
        {"19", 19},
        {" a19 ", 19},
        {"A150", 150},
        {"199", 199},
        {"1", std::nullopt},  // no page a1
        {"oven", 2},
        {"Tank", 199},
        {"level", 199},
        {"voltage", 0},
        {"a2  Oven temperature", 2},  // an entry's own text
        {"", std::nullopt},
        {"nothing", std::nullopt},
        {"99999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseChannel(c.typed, entries), c.channel) << c.typed;
    // An entry's text is a, the number, two spaces and the name. By these expectations, an empty
    // name or a name equal to the id leaves only the id.
    EXPECT_EQ(channelEntryText(entries[1]), "a2  Oven temperature");
    EXPECT_EQ(channelEntryText(entries[2]), "a19");
    EXPECT_EQ(channelEntryText(entries[3]), "a150");
}
