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
    void add(const DecimalDigits& digits, double value);
    void add(const ExactSum& other) { units_ += other.units_; }
    // The sum as a double.
    double value() const;
    // sum / count, correctly rounded while both fit 53 bits once common powers of ten are taken
    // out (a column of two-decimal values over millions of lines); 0 when count is 0.
    double mean(std::int64_t count) const;

private:
    __int128 units_ = 0;
};

}  // namespace vorn::viewer
