// The data page's poll pacing: every 1.1 s while answers are quick, never over an answer that is
// still coming in, and on again when the board sends fewer lines than asked or none.
#include <gtest/gtest.h>

#include "inputs/data_poll.h"

namespace {

// Ticks of 100 ms from `from` until a poll is due; returns its time (or -1 within `limitMs`).
std::int64_t nextPoll(DataPoll& poll, const LineArrivals& arrivals, std::int64_t& now, std::int64_t limitMs) {
    const std::int64_t end = now + limitMs;
    while (now < end) {
        now += 100;
        if (pollTick(poll, arrivals, now)) return now;
    }
    return -1;
}

}  // namespace

TEST(DataPoll, CommandsPerModel) {
    EXPECT_EQ(pollCommand('S'), "a 5,200");
    EXPECT_EQ(pollCommand('F'), "a 2");
    EXPECT_EQ(pollCommand('E'), "a 2");
    EXPECT_EQ(pollLines('S'), 5);
}

TEST(DataPoll, WaitsForTheAnswerOnASlowLine) {
    DataPoll poll;
    LineArrivals a;
    std::int64_t now = 0;
    EXPECT_EQ(nextPoll(poll, a, now, 5000), 1100);
    pollSent(poll, 'S', now);
    // A quick board: five lines within 0.9 s, the next poll 1.1 s after the last.
    for (int i = 0; i < 5; ++i) {
        a.lines = static_cast<std::uint64_t>(i + 1);
        a.firstMs = 1150;
        a.lastMs = 1150 + 200 * i;
    }
    EXPECT_EQ(nextPoll(poll, a, now, 5000), 2200);
    pollSent(poll, 'S', now);
    // A slow line: the lines come 620 ms apart; two lines in, 900 ms later, is not the end.
    a = {};
    a.lines = 2;
    a.firstMs = 2200 + 450;
    a.lastMs = a.firstMs + 620;
    a.longestGapMs = 620;
    now = a.lastMs;
    EXPECT_FALSE(answerIn(poll, a, a.lastMs + 900));
    // Quiet for twice the gap: the board sent fewer lines than asked; the poll goes on.
    EXPECT_TRUE(answerIn(poll, a, a.lastMs + 1240));
    // No line at all: a poll again after the answer time-out.
    DataPoll silent;
    pollSent(silent, 'E', 0);
    EXPECT_FALSE(answerIn(silent, LineArrivals{}, 2900));
    EXPECT_TRUE(answerIn(silent, LineArrivals{}, 3000));
}
