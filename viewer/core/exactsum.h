// An exact sum of decimal values. Each value is added as a whole number of 10^-15 units: a plain
// decimal of up to 15 digits ("-12.34", as the data files write them) exactly, any other number
// rounded to the unit. Integer addition does not depend on the order of the values, so a file read
// in several parts in parallel gets the same sums and means as one read from start to end, and a
// mean over millions of lines carries no rounding drift.
#pragma once

#include <cstdint>

#include "fields.h"

namespace vorn::viewer {

class ExactSum {
public:
    void add(const DecimalDigits& digits, double value) {
        // Plain decimals inline: this runs for every value of a full load.
        if (digits.fraction >= 0 && digits.fraction <= kUnitDigits)
            units_ += __int128(digits.mantissa) * kUnitsPer[digits.fraction];
        else
            addRounded(value);
    }
    void add(const ExactSum& other) { units_ += other.units_; }
    // The sum as a double.
    double value() const;
    // sum / count, correctly rounded while both fit 53 bits once common powers of ten are taken
    // out (a column of two-decimal values over millions of lines); 0 when count is 0.
    double mean(std::int64_t count) const;

private:
    static constexpr int kUnitDigits = 15;
    // 10^(15 - fraction): the units of one step of the last digit.
    static constexpr std::int64_t kUnitsPer[kUnitDigits + 1] = {1000000000000000,
                                                                100000000000000,
                                                                10000000000000,
                                                                1000000000000,
                                                                100000000000,
                                                                10000000000,
                                                                1000000000,
                                                                100000000,
                                                                10000000,
                                                                1000000,
                                                                100000,
                                                                10000,
                                                                1000,
                                                                100,
                                                                10,
                                                                1};
    void addRounded(double value);

    __int128 units_ = 0;
};

// Gathers plain decimals with the same number of fraction digits in a 64-bit sum and adds them to
// an ExactSum in one step: the full load adds millions of values, and a 64-bit addition costs
// less than a 128-bit multiply and add. At most kBatch values are gathered (each under 10^15, so
// the sum stays inside 64 bits); flush before the ExactSum is read.
class ExactSumBatch {
public:
    void add(ExactSum& sum, const DecimalDigits& digits, double value) {
        const bool small = std::uint64_t(digits.mantissa + kLimit) < std::uint64_t(2 * kLimit);
        if (digits.fraction == fraction_ && count_ < kBatch && small) {
            units_ += digits.mantissa;
            ++count_;
            return;
        }
        flush(sum);
        if (digits.fraction >= 0 && digits.fraction <= 15 && small) {
            fraction_ = digits.fraction;
            units_ = digits.mantissa;
            count_ = 1;
        } else {
            sum.add(digits, value);
        }
    }
    void flush(ExactSum& sum) {
        if (count_ > 0) sum.add(DecimalDigits{units_, fraction_}, 0.0);
        units_ = 0;
        count_ = 0;
    }

private:
    static constexpr int kBatch = 9000;
    static constexpr std::int64_t kLimit = 1000000000000000;  // 10^15: no plain decimal reaches it
    std::int64_t units_ = 0;
    int fraction_ = -1;
    int count_ = 0;
};

}  // namespace vorn::viewer
