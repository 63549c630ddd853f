/*
 * Holds the out-of-line parts of ExactSum: rounding a value that is not a plain decimal to 10^-15
 * units, and turning the 128-bit unit count back into a double for the sum and for the mean. The
 * mean removes common factors of ten from the numerator and denominator so that both often fit 53
 * bits and one double division rounds correctly.
 */
#include "exactsum.h"

#include <cmath>

namespace vorn::viewer {
namespace {

constexpr int kUnitDigits = 15;
constexpr std::int64_t kPow10[] = {
    1,         10,         100,         1000,         10000,         100000,         1000000,         10000000,
    100000000, 1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000, 1000000000000000};
constexpr __int128 kTwo53 = __int128(1) << 53;

__int128 magnitude(__int128 v) { return v < 0 ? -v : v; }

}  // namespace

void ExactSum::addRounded(double value) {
    // Values are clamped to +-21474836, so the units stay far inside 128 bits.
    units_ += __int128(std::nearbyint(value * double(kPow10[kUnitDigits])));
}

double ExactSum::value() const {
    return double(static_cast<long double>(units_) / static_cast<long double>(kPow10[kUnitDigits]));
}

double ExactSum::mean(std::int64_t count) const {
    if (count <= 0) return 0.0;
    __int128 num = units_, den = __int128(count) * kPow10[kUnitDigits];
    // Example: a sum of 2.50 over 2 values is 25 * 10^14 units over 2 * 10^15; removing 14 common
    // tens leaves 25 / 200, which is 1.25 exactly.
    while (num % 10 == 0 && den % 10 == 0) {
        num /= 10;
        den /= 10;
        if (num == 0) return 0.0;
    }
    if (magnitude(num) < kTwo53 && den < kTwo53) return double(num) / double(den);
    return double(static_cast<long double>(num) / static_cast<long double>(den));
}

}  // namespace vorn::viewer
