/*
 * Checks terminalTop against one table of per-page inputs and expected tops, including both
 * clamps. It then checks InputsHeaderRule's sequence: 150 becomes 46 before any small value, and
 * after 60 has been seen, 150 passes through unchanged.
 */
#include <gtest/gtest.h>

#include "app/terminal_top.h"

namespace {

TEST(TerminalTop, TerminalTopKeepsAtLeast100Pixels) {
    struct Case {
        LayoutInputs in;
        int expected;
    };
    const Case cases[] = {
        {{0, 600}, 30},
        {{1, 600, 0}, 80},
        {{1, 600, 200}, 250},
        {{1, 600, 5000}, 490},  // limited to H2 - 110
        {{2, 800, 0, 46}, 506},
        {{2, 800, 0, 46, 0, true}, 690},
        {{3, 800, 0, 0, 30}, 355},
        {{4, 600}, 490},  // upload: exactly the bottom 100 pixels (+10 margin)
        {{5, 410}, 300},
        {{5, 610}, 400},
        {{0, 100}, 30},  // tiny window: never above 30
    };
    // The failure message names the page and client height of the failing case.
    for (const auto& c : cases) EXPECT_EQ(terminalTop(c.in), c.expected) << c.in.page << " " << c.in.clientHeight;
    InputsHeaderRule rule;
    EXPECT_EQ(rule.apply(150), 46);
    EXPECT_EQ(rule.apply(60), 60);
    EXPECT_EQ(rule.apply(150), 150);
}

}  // namespace
