// The batched column sum of the full load against values added to an ExactSum one by one.
#include "exactsum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::viewer {
namespace {

struct Value {
    std::int64_t mantissa;
    int fraction;  // -1: not a plain decimal, added rounded from `value`
    double value;
};

std::vector<Value> repeated(std::int64_t mantissa, int fraction, int times) {
    double v = double(mantissa);
    for (int i = 0; i < fraction; ++i) v /= 10;
    return std::vector<Value>(std::size_t(times), Value{mantissa, fraction, v});
}

TEST(ExactSumBatch, GivesTheSumOfOneByOneAdditions) {
    struct Case {
        std::string name;
        std::vector<Value> values;
    };
    std::vector<Case> cases = {
        {"one fraction length", repeated(-1234, 2, 5)},
        // 15-digit mantissas, more than one batch: 64 bits would overflow without the limit.
        {"largest mantissas over batches", repeated(999999999999999, 8, 30000)},
        {"negative largest mantissas", repeated(-999999999999999, 8, 30000)},
        {"fraction lengths alternate", {{15, 1, 1.5}, {-225, 2, -2.25}, {3, 0, 3.0}, {15, 1, 1.5}, {7, 3, 0.007}}},
        {"other numbers between plain ones", {{125, 2, 1.25}, {0, -1, 1e-3}, {125, 2, 1.25}, {0, -1, -2.5e6}}},
    };
    for (const Case& c : cases) {
        ExactSum direct, batched;
        ExactSumBatch batch;
        for (const Value& v : c.values) {
            const DecimalDigits digits{v.mantissa, v.fraction};
            direct.add(digits, v.value);
            batch.add(batched, digits, v.value);
        }
        batch.flush(batched);
        const auto count = std::int64_t(c.values.size());
        EXPECT_EQ(batched.value(), direct.value()) << c.name;
        EXPECT_EQ(batched.mean(count), direct.mean(count)) << c.name;
        // A second flush adds nothing.
        batch.flush(batched);
        EXPECT_EQ(batched.mean(count), direct.mean(count)) << c.name;
    }
    // The mean of equal 15-digit values is that value.
    ExactSum sum;
    ExactSumBatch batch;
    for (const Value& v : repeated(999999999999999, 8, 30000)) batch.add(sum, {v.mantissa, v.fraction}, v.value);
    batch.flush(sum);
    EXPECT_EQ(sum.mean(30000), 9999999.99999999);
}

}  // namespace
}  // namespace vorn::viewer
