// The raw-to-real conversion of one analogue channel (real = (raw * multiplier + offset) / 10^decimals)
// and the per-model constants that go with it. Shared by the channel definition codec, the
// calibration calculator and the channel page.
#pragma once

#include <cstdint>
#include <string>

#include "config/model_rules.h"

struct ChannelOperation {
    std::int32_t multiplierInt = 0;  // models E and 2
    std::int32_t offsetInt = 0;      // models E and F
    float multiplier = 0;            // models F and S; 0 means 1
    float offset = 0;                // model S
    std::uint8_t decimals = 0;       // 0..7 on model S, 0..3 on the others
};

inline bool operator==(const ChannelOperation& a, const ChannelOperation& b) {
    return a.multiplierInt == b.multiplierInt && a.offsetInt == b.offsetInt && a.multiplier == b.multiplier &&
           a.offset == b.offset && a.decimals == b.decimals;
}

// Full-scale raw value and most decimals per model come from the model rules.
int mostDecimals(char model);  // maxExpressionDecimals
// Millivolts of a raw value on the model's input stage.
double millivoltsOf(char model, double raw);
// The millivolt text shown beside a raw value: "%.1fmV" (E, 2) or "%.2fmV" (F, S).
std::string millivoltText(char model, double raw);
