#include "pacer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorn::boardsim {
namespace {

struct PacedRun {
    std::int64_t end = 0;  // when the last byte went out
    std::size_t largestWrite = 0;
    int writes = 0;
};

// Drives the pacer the way the run loop does, with a clock that jumps to each wake time
// (plus a fixed lateness, as on a loaded machine).
PacedRun pace(Pacer& p, std::size_t bytes, std::int64_t lateness = 0) {
    PacedRun r;
    std::int64_t now = 0;
    std::size_t left = bytes;
    while (left > 0) {
        std::size_t n = pacerAllowance(p, now, left);
        if (n > 0) {
            pacerSent(p, n);
            left -= n;
            r.largestWrite = std::max(r.largestWrite, n);
            ++r.writes;
            r.end = now;
        }
        std::int64_t wake = pacerWakeTime(p, now, left);
        now = std::max(now + 1, wake + lateness);
    }
    return r;
}

TEST(Pacer, SendsAtATenthOfTheBaudInSmallSteps) {
    for (int baud : {9600, 115200}) {
        Pacer p;
        pacerSetBaud(p, baud);
        std::size_t bytes = static_cast<std::size_t>(baud / 10);  // one second of line time
        PacedRun r = pace(p, bytes);
        EXPECT_NEAR(static_cast<double>(r.end), 1e9, 2e6) << baud;
        EXPECT_LE(r.largestWrite, static_cast<std::size_t>(baud / 10000 + 1)) << baud;
    }
}

TEST(Pacer, LateWakeUpsCatchUpWithinBounds) {
    // Every wake-up 5 ms late (a loaded machine): no line time is lost.
    Pacer p;
    pacerSetBaud(p, 115200);
    PacedRun r = pace(p, 11520, 5'000'000);
    EXPECT_LE(r.end, 1'000'000'000 + 7'000'000);
    EXPECT_LE(r.largestWrite, static_cast<std::size_t>(11520 * 7 / 1000));

    // Every wake-up 200 ms late: at most kMaxCatchUpNs of line time goes out at once, never the
    // whole backlog; the line loses the rest.
    Pacer q;
    pacerSetBaud(q, 115200);
    r = pace(q, 11520, 200'000'000);
    EXPECT_LE(r.largestWrite, static_cast<std::size_t>(11520 * kMaxCatchUpNs / 1'000'000'000 + 1));
    EXPECT_GT(r.end, 2'000'000'000);
}

TEST(Pacer, PauseHoldsTheLineEvenUnpaced) {
    for (int baud : {0, 9600}) {
        Pacer p;
        pacerSetBaud(p, baud);
        pacerPause(p, 0, 150);
        EXPECT_EQ(pacerAllowance(p, 100'000'000, 10), 0u) << baud;
        EXPECT_GE(pacerWakeTime(p, 100'000'000, 10), 150'000'000) << baud;
        std::size_t later = pacerAllowance(p, 151'000'000 + lineTimeNs(baud, 4), 4);
        EXPECT_EQ(later, 4u) << baud;
    }
}

TEST(Pacer, UnpacedSendsEverythingAtOnce) {
    Pacer p;
    EXPECT_EQ(pacerAllowance(p, 5, 100000), 100000u);
    EXPECT_EQ(pacerWakeTime(p, 5, 100000), 5);
}

TEST(Pacer, AnIdleLineStartsFresh) {
    Pacer p;
    pacerSetBaud(p, 9600);
    pace(p, 10);
    // Long idle: the next reply is not sent early as if credit had piled up.
    std::int64_t later = 10'000'000'000;
    EXPECT_EQ(pacerAllowance(p, later, 0), 0u);
    EXPECT_EQ(pacerAllowance(p, later, 4), 0u);
    EXPECT_EQ(pacerAllowance(p, later + lineTimeNs(9600, 4), 4), 4u);
}

}  // namespace
}  // namespace vorn::boardsim

namespace vorn::boardsim {
namespace {

TEST(Pacer, AnAnswerWaitsForItsQuestionToArrive) {
    Pacer in, out;
    pacerSetBaud(in, 9600);
    pacerSetBaud(out, 9600);
    // 10 bytes come in at t=0 and arrive after 10 byte times; 5 more at once queue behind them.
    std::int64_t arrived = pacerBook(in, 0, 10);
    EXPECT_EQ(arrived, lineTimeNs(9600, 10));
    EXPECT_EQ(pacerBook(in, 1000, 5), lineTimeNs(9600, 10) + lineTimeNs(9600, 5));
    // Booked long ago: the next question starts when it is sent.
    EXPECT_EQ(pacerBook(in, 5'000'000'000, 1), 5'000'000'000 + lineTimeNs(9600, 1));

    pacerHoldUntil(out, arrived);
    EXPECT_EQ(pacerAllowance(out, arrived, 4), 0u);
    EXPECT_EQ(pacerAllowance(out, arrived + lineTimeNs(9600, 4), 4), 4u);
}

}  // namespace
}  // namespace vorn::boardsim
