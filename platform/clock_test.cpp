// The replaceable clock.
#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    ManualClock clock(1000, 5000);
    Clock& c = clock;
    EXPECT_EQ(c.monotonicMs(), 1000);
    c.sleepMs(250);
    EXPECT_EQ(c.monotonicMs(), 1250);
    EXPECT_EQ(c.wallMs(), 5250);
    // The real clock is only checked not to come back early: a 5 ms sleep advances it by at least
    // 5 ms.
    Clock& sys = systemClock();
    auto t0 = sys.monotonicMs();
    sys.sleepMs(5);
    EXPECT_GE(sys.monotonicMs(), t0 + 5);
}
