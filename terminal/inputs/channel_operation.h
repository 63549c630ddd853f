// The raw-to-real conversion of one analogue channel (real = (raw * multiplier + offset) / 10^decimals)
// and the per-model constants that go with it. Shared by the channel definition codec, the
// calibration calculator and the channel page.
#pragma once

#include <cstdint>
#include <string>

struct ChannelOperation {
    std::int32_t multiplierInt = 0;   // models E and 2
    std::int32_t offsetInt = 0;       // models E and F
    float multiplier = 0;             // models F and S; 0 means 1
    float offset = 0;                 // model S
    std::uint8_t decimals = 0;        // 0..7 on model S, 0..3 on the others
};

inline bool operator==(const ChannelOperation& a, const ChannelOperation& b) {
    return a.multiplierInt == b.multiplierInt && a.offsetInt == b.offsetInt &&
           a.multiplier == b.multiplier && a.offset == b.offset && a.decimals == b.decimals;
}

// Full-scale raw value: 1024 (E, 2), 65536 (F), 7864320 (S).
int fullScaleRaw(char model);
// Most decimals of an operation: 7 on model S, else 3.
int mostDecimals(char model);
// Millivolts of a raw value on the model's input stage.
double millivoltsOf(char model, double raw);
// The millivolt text shown beside a raw value: "%.1fmV" (E, 2) or "%.2fmV" (F, S).
std::string millivoltText(char model, double raw);
