// The progress line of vornctl's long commands.
#include <gtest/gtest.h>

#include "vornctl/progress_bar.h"

namespace {

// Each row is traced through progressText. 10 of 100000 after 1000 ms is 10 B/s, leaving (100000 -
// 10) / 10 = 9999 s, shown as 166:39. A zero elapsed time drops the rate and time left, and a
// total of 0 prints only the count.
TEST(VornctlProgress, LineShowsPercentRateAndTimeLeft) {
    const struct {
        std::int64_t done, total, elapsedMs;
        const char* unit;
        std::string expected;
    } cases[] = {
        {0, 1000, 0, "B", "[..............................]   0%"},
        {500, 1000, 1000, "B", "[###############...............]  50%  500 B/s  0:01 left"},
        {1000, 1000, 2000, "B", "[##############################] 100%  500 B/s  0:00 left"},
        {1500, 1000, 1000, "B", "[##############################] 100%  1500 B/s  0:00 left"},  // never beyond the end
        {-5, 1000, 0, "B", "[..............................]   0%"},
        {10, 100000, 1000, "B", "[..............................]   0%  10 B/s  166:39 left"},
        {42, 0, 0, "lines", "42 lines"},
        {200, 0, 2000, "lines", "200 lines  100 lines/s"},
    };
    for (const auto& c : cases) EXPECT_EQ(progressText(c.done, c.total, c.elapsedMs, c.unit), c.expected);
}

}  // namespace
