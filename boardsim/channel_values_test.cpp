/*
 * Checks the millivolt factors of each model against fixed raw values, and that the value lines of
 * the factory parameters print millivolts that match their own raw value through the same factors.
 * The second test reads the line back with strtol and strtod instead of comparing whole strings,
 * since the raw values are made up.
 */
#include "channel_values.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vorn::boardsim {
namespace {

TEST(ChannelValues, MillivoltsUseTheBoardsFactors) {
    struct Case {
        Model model;
        long raw;
        double millivolts;
    };
    const Case cases[] = {
        {Model::E, 512, 1280.0},                                  // raw × 2.5
        {Model::Two, 1023, 2557.5}, {Model::F, 65536, 2500.0},    // raw × 2500 / 65536
        {Model::F, 32768, 1250.0},  {Model::S, 7864320, 1225.0},  // raw × 1225 / 7864320
        {Model::S, 3932160, 612.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(millivoltsOf(c.model, c.raw), c.millivolts) << static_cast<char>(c.model) << " " << c.raw;
}

// " a3: <raw> <millivolts> =<real>": the millivolts are the raw value through the model's factor.
TEST(ChannelValues, ValueLinesGiveTheMillivoltsOfTheirRawValue) {
    for (Model model : {Model::E, Model::F, Model::S}) {
        const ParamSet set = factoryParams(model, 1404);
        for (int channel : {0, 3, 7}) {
            const std::string line = channelValueLine(set, model, channel);
            ASSERT_FALSE(line.empty()) << static_cast<char>(model) << channel;
            const std::string head = " a" + std::to_string(channel) + ": ";
            ASSERT_EQ(line.rfind(head, 0), 0u) << line;
            char* end = nullptr;
            // end stops at the blank after the raw value; strtod skips that blank and reads the
            // millivolts.
            const long raw = std::strtol(line.c_str() + head.size(), &end, 10);
            const double millivolts = std::strtod(end, nullptr);
            // Half a hundredth covers the rounding to two decimals in the printed text.
            EXPECT_NEAR(millivolts, millivoltsOf(model, raw), 0.005) << line;
        }
    }
}

}  // namespace
}  // namespace vorn::boardsim
