// The data page's store: the value line parser, the sample tick's ring, mode conversions and the
// live refresh of a channel's definition.
#include <gtest/gtest.h>

#include <memory>

#include "inputs/online_values.h"

namespace {

std::unique_ptr<OnlineValues> storeFor(char model, DisplayMode mode) {
    auto store = std::make_unique<OnlineValues>();
    resetOnlineValues(*store, model);
    if (mode != DisplayMode::Millivolt) changeDisplayMode(*store, static_cast<int>(mode), -1);
    return store;
}

}  // namespace

TEST(DataLineParser, Table) {
    std::array<ChannelConversion, kOnlineChannels> conversions{};
    conversions[3] = conversionOfDefinition("a*25+100,1");  // raw * 2.5 + 10
    conversions[4] = conversionOfDefinition("a*25+100,1");
    struct Case {
        const char* line;
        char model;
        DisplayMode mode;
        std::vector<std::pair<int, float>> values;
    } cases[] = {
        {" a0: 512 a1: 0 a12: 1023", 'E', DisplayMode::Raw, {{0, 512}, {1, 0}, {12, 1023}}},
        {" a0: 512", 'E', DisplayMode::Millivolt, {{0, 1280}}},
        {" a0: 65536", 'F', DisplayMode::Millivolt, {{0, 2500}}},
        {" a0: 7864320", 'S', DisplayMode::Millivolt, {{0, 1225}}},
        {" a3: 1234 567.8 =12.5", 'S', DisplayMode::Real, {{3, 12.5f}}},
        {" a3: 1234 567.8 /12.5", 'E', DisplayMode::Real, {{3, 12.5f}}},
        // '/' is model E's (and 2's) form only; elsewhere the raw value is converted.
        {" a3: 1234 567.8 /12.5", 'S', DisplayMode::Real, {{3, 3095}}},
        // Without '=' the real value comes from the raw value through the channel's conversion.
        {" a3: 100 a4: 200 =7", 'F', DisplayMode::Real, {{3, 260}, {4, 7}}},
        // Three-digit labels are read up to the store's last channel; beyond it the label is
        // skipped and the channels after it are kept.
        {" a123: 5 a7: 9 a8: 10", 'E', DisplayMode::Raw, {{123, 5}, {7, 9}, {8, 10}}},
        {" a100: 1 a199: 2 a255: 3 a256: 4 a999: 5 a9: 6",
         'S',
         DisplayMode::Raw,
         {{100, 1}, {199, 2}, {255, 3}, {9, 6}}},
        {" x: 5 :6 a5: 1", 'E', DisplayMode::Raw, {{5, 1}}},
        {" a05: 17", 'S', DisplayMode::Raw, {{5, 17}}},
        // Non-finite numbers are dropped, the rest of the line kept.
        {" a0: inf a1: nan a2: 1e999 a3: 4", 'E', DisplayMode::Raw, {{3, 4}}},
        {" a3: 1 2 =inf a4: 1 2 =nan a5: 1 2 =1e999", 'S', DisplayMode::Real, {}},
        {" a0: -inf", 'E', DisplayMode::Millivolt, {}},
        {" a0: 1e38", 'S', DisplayMode::Millivolt, {{0, static_cast<float>(1e38 * 1225.0 / 7864320.0)}}},
        {" a0:", 'E', DisplayMode::Raw, {}},
        {":", 'E', DisplayMode::Raw, {}},
        {"", 'E', DisplayMode::Raw, {}},
    };
    for (const Case& c : cases) {
        const auto got = parseDataLine(c.line, c.model, c.mode, conversions);
        ASSERT_EQ(got.size(), c.values.size()) << c.line;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].channel, c.values[i].first) << c.line;
            EXPECT_FLOAT_EQ(got[i].value, c.values[i].second) << c.line;
        }
    }
}

// The channel page's view of the same lines: one channel's field as the board wrote it, and the
// texts the calibration point takes from it.
TEST(DataLineParser, ChannelFieldAsWritten) {
    const std::optional<std::string> none;
    struct Case {
        const char* line;
        int channel;
        std::optional<std::string> field;
    } cases[] = {
        {" a5: 1234 567.89 =5.67 a6: 12", 5, "a5: 1234 567.89 =5.67"},
        {" a5: 1234 567.89 =5.67 a6: 12", 6, "a6: 12"},
        {" a15: 3 a50: 4", 5, none},  // another channel's value leaves the box alone
        {"a5: 1", 5, none},           // the board writes a blank before each label
        {" xa5: 1", 5, none},
        {" a05: 17 a6: 1", 5, "a05: 17"},     // two-digit form of a one-digit channel
        {" a05: 1 a5: 2", 5, "a5: 2"},        // the plain form first
        {" a120: 7 a12: 8", 120, "a120: 7"},  // three digits: channels above 99 have them
        {" a120: 7 a12: 8", 12, "a12: 8"},
        {" a5: 1 abc 2", 5, "a5: 1"},  // cut at the next " a"
        {" a5:", 5, "a5:"},
        {" a5 1", 5, none},
        {"", 0, none},
    };
    for (const Case& c : cases) EXPECT_EQ(channelFieldText(c.line, c.channel), c.field) << c.line << " / " << c.channel;

    struct Texts {
        const char* field;
        const char* raw;
        const char* millivolts;
        const char* real;
    } texts[] = {
        {"a5: 1234 567.89 =5.67", "1234", "567.89", "5.67"},
        {"a5:   -12  -3.5 =-1e2", "-12", "-3.5", "-1e2"},
        {"a5: +7 8", "+7", "8", ""},
        {"a5: 1234 567.89 5.67", "1234", "567.89", ""},  // a real value only after '='
        {"a5: 12.5 3", "12", ".5", ""},                  // the raw value is the integer before the point
        {"a5:", "", "", ""},
        {"no colon 1 2 =3", "", "", ""},
    };
    for (const Texts& t : texts) {
        const FieldTexts got = fieldTexts(t.field);
        EXPECT_EQ(got.raw, t.raw) << t.field;
        EXPECT_EQ(got.millivolts, t.millivolts) << t.field;
        EXPECT_EQ(got.real, t.real) << t.field;
    }
}

// A true 0 is a sample of 0, not "no sample"; the value box shows it as 0.
TEST(DataLineParser, ZeroIsASampleAndNoSampleIsEmpty) {
    auto store = storeFor('E', DisplayMode::Raw);
    EXPECT_EQ(valueText(channelCopy(*store, 1).value), "");
    EXPECT_EQ(storeDataLine(*store, " a0: 512 a1: 0 a12: 1023", 1000), (std::vector<int>{0, 1, 12}));
    const ChannelSamples one = channelCopy(*store, 1);
    ASSERT_TRUE(one.value.has_value());
    EXPECT_EQ(*one.value, 0.0f);
    EXPECT_EQ(valueText(one.value), "0.000000");
    sampleTick(*store, 100);
    sampleTick(*store, 101);
    EXPECT_EQ(channelCopy(*store, 1).secondHistory[101 % kHistoryLength], std::nullopt);
    storeDataLine(*store, " a1: 0", 1100);
    sampleTick(*store, 102);
    EXPECT_EQ(channelCopy(*store, 1).secondHistory[102 % kHistoryLength], 0.0f);
}

// Seconds the GUI missed leave empty slots, not the samples of two minutes earlier.
TEST(DataSampleTick, AGapClearsTheSkippedSlots) {
    auto store = storeFor('E', DisplayMode::Raw);
    // Two minutes of samples fill every slot.
    for (std::int64_t t = 1000; t < 1000 + 2 * kHistoryLength; ++t) {
        storeDataLine(*store, " a0: 7", t * 1000);
        sampleTick(*store, t);
    }
    std::int64_t last = 1000 + 2 * kHistoryLength - 1;
    for (const Sample& s : channelCopy(*store, 0).secondHistory) EXPECT_EQ(s, 7.0f);
    // A 5 s gap: the value of the new second lands, the four seconds between are empty.
    storeDataLine(*store, " a0: 9", 0);
    sampleTick(*store, last + 5);
    const ChannelSamples c = channelCopy(*store, 0);
    int empty = 0;
    for (const Sample& s : c.secondHistory) empty += s ? 0 : 1;
    EXPECT_EQ(empty, 4);
    for (int k = 1; k <= 4; ++k)
        EXPECT_FALSE(c.secondHistory[static_cast<std::size_t>((last + k) % kHistoryLength)]) << k;
    EXPECT_EQ(c.secondHistory[static_cast<std::size_t>((last + 5) % kHistoryLength)], 9.0f);
    // A gap longer than the ring clears all of it; minutes skipped are cleared too.
    last += 5;
    sampleTick(*store, last + 3 * 3600);
    int filled = 0;
    for (const Sample& s : channelCopy(*store, 0).secondHistory) filled += s ? 1 : 0;
    for (const Sample& s : channelCopy(*store, 0).minuteHistory) filled += s ? 1 : 0;
    EXPECT_EQ(filled, 0);
    // The same second twice samples once.
    EXPECT_FALSE(sampleTick(*store, last + 3 * 3600).newSecond);
}

TEST(DataDisplayMode, ConversionsAndResets) {
    auto store = storeFor('E', DisplayMode::Millivolt);
    ChannelSamples c = channelCopy(*store, 2);
    EXPECT_FLOAT_EQ(c.scaleMin, 0);
    EXPECT_FLOAT_EQ(c.scaleMax, 2560);  // 1024 raw
    EXPECT_EQ(c.colour, 0x0000ffu);
    storeDataLine(*store, " a2: 100", 0);
    sampleTick(*store, 10);
    changeDisplayMode(*store, static_cast<int>(DisplayMode::Raw), -1);
    c = channelCopy(*store, 2);
    EXPECT_FLOAT_EQ(c.scaleMax, 1024);
    EXPECT_FLOAT_EQ(*c.value, 100);
    EXPECT_FLOAT_EQ(*c.secondHistory[10], 100);  // millivolts and raw keep the history

    refreshChannelDefinition(*store, 2, "a*10+0,1");  // real = raw
    changeDisplayMode(*store, static_cast<int>(DisplayMode::Real), -1);
    c = channelCopy(*store, 2);
    EXPECT_FLOAT_EQ(c.scaleMax, 1024);
    EXPECT_FLOAT_EQ(*c.secondHistory[10], 100);  // the kept raw point, as a real value
    storeDataLine(*store, " a2: 100", 0);
    sampleTick(*store, 11);
    changeDisplayMode(*store, static_cast<int>(DisplayMode::Millivolt), -1);
    EXPECT_FLOAT_EQ(*channelCopy(*store, 2).secondHistory[11], 250);  // and back in millivolts

    // Model S resets to -600000 ... 7864320 raw; an identity returns to millivolts.
    changeDisplayMode(*store, static_cast<int>(DisplayMode::Real), -1);
    onlineIdentityAccepted(*store, 'S');
    EXPECT_EQ(store->mode, DisplayMode::Millivolt);
    c = channelCopy(*store, 0);
    EXPECT_FLOAT_EQ(c.scaleMin, static_cast<float>(-600000 * 1225.0 / 7864320.0));
    EXPECT_FLOAT_EQ(c.scaleMax, 1225);
}

// Storing a definition resets the channel (real values) only when its conversion changed: the
// user's scale and the history survive a name change or the same definition stored again.
TEST(DataDisplayMode, RefreshResetsOnlyWhenTheConversionChanged) {
    auto store = storeFor('S', DisplayMode::Real);
    EXPECT_TRUE(refreshChannelDefinition(*store, 5, "a*2,1"));
    setScale(*store, 5, false, -3);
    setScale(*store, 5, true, 42);
    storeDataLine(*store, " a5: 1 2 =7", 0);
    sampleTick(*store, 50);
    for (const char* same : {"a*2,1", "a*2,1,n=Oven", "a*2.0+0,1,l=3"}) {
        EXPECT_FALSE(refreshChannelDefinition(*store, 5, same)) << same;
        const ChannelSamples c = channelCopy(*store, 5);
        EXPECT_FLOAT_EQ(c.scaleMin, -3) << same;
        EXPECT_FLOAT_EQ(c.scaleMax, 42) << same;
        EXPECT_EQ(c.secondHistory[50], 7.0f) << same;
    }
    EXPECT_TRUE(refreshChannelDefinition(*store, 5, "a*3,1"));
    const ChannelSamples c = channelCopy(*store, 5);
    EXPECT_FLOAT_EQ(c.scaleMax, static_cast<float>(7864320 * 0.3));
    EXPECT_FALSE(c.secondHistory[50]);
    // In millivolts the conversion is kept but nothing resets.
    changeDisplayMode(*store, static_cast<int>(DisplayMode::Millivolt), -1);
    setScale(*store, 5, true, 42);
    EXPECT_FALSE(refreshChannelDefinition(*store, 5, "a*4,1"));
    EXPECT_FLOAT_EQ(channelCopy(*store, 5).scaleMax, 42);
}

TEST(DataRows, ChannelLabel) {
    EXPECT_EQ(channelLabel("k1*2,1,n=Oven,l=0", "Desc", 3), "Oven");
    EXPECT_EQ(channelLabel("a,n=Very long name of a channel", "", 3), "Very");
    EXPECT_EQ(channelLabel("a,n=abcdefghijklmnopqrstuvwxyz", "", 3), "abcdefghijklmnopqrst");
    EXPECT_EQ(channelLabel("a*2,1", "Pressure of the main tank", 3), "Pressure of the main");
    EXPECT_EQ(channelLabel("a*2,1", "", 17), "a17");
}

// The board's points are kept behind the shown values: a display-mode change shows the same
// seconds and minutes again, real values as the board sent them (a thermocouple's "=" is no linear
// function of its raw value), the others from the raw value.
TEST(DataDisplayMode, ModeChangesKeepTheBoardsPoints) {
    auto store = storeFor('S', DisplayMode::Millivolt);
    refreshChannelDefinition(*store, 4, "k0*0.01,1");
    storeDataLine(*store, " a4: 786432 122.50 =25.3", 0);
    sampleTick(*store, 600);  // second 0, minute 10
    storeDataLine(*store, " a4: 1572864 245.00 =61.0", 0);
    sampleTick(*store, 601);
    storeDataLine(*store, " a4: 7864 1.22", 0);  // no real value in the line
    sampleTick(*store, 602);
    struct Step {
        DisplayMode mode;
        float first, second, third;
    };
    const float mv = 1225.0f / 7864320.0f;
    const Step steps[] = {
        {DisplayMode::Real, 25.3f, 61.0f, 7864 * 0.001f},  // the third through the channel's operation
        {DisplayMode::Raw, 786432, 1572864, 7864},
        {DisplayMode::Real, 25.3f, 61.0f, 7864 * 0.001f},
        {DisplayMode::Millivolt, 786432 * mv, 1572864 * mv, 7864 * mv},
    };
    for (const Step& s : steps) {
        changeDisplayMode(*store, static_cast<int>(s.mode), -1);
        const ChannelSamples c = channelCopy(*store, 4);
        SCOPED_TRACE(static_cast<int>(s.mode));
        ASSERT_TRUE(c.secondHistory[0] && c.secondHistory[1] && c.secondHistory[2]);
        EXPECT_FLOAT_EQ(*c.secondHistory[0], s.first);
        EXPECT_FLOAT_EQ(*c.secondHistory[1], s.second);
        EXPECT_FLOAT_EQ(*c.secondHistory[2], s.third);
        ASSERT_TRUE(c.minuteHistory[10]);
        EXPECT_FLOAT_EQ(*c.minuteHistory[10], s.first);
        ASSERT_TRUE(c.value);
        EXPECT_FLOAT_EQ(*c.value, s.third);
        EXPECT_FALSE(c.secondHistory[3]);
    }
    // A reset (a new identity) forgets them.
    onlineIdentityAccepted(*store, 'S');
    EXPECT_FALSE(channelCopy(*store, 4).secondHistory[0]);
    changeDisplayMode(*store, static_cast<int>(DisplayMode::Raw), -1);
    EXPECT_FALSE(channelCopy(*store, 4).secondHistory[0]);
}
