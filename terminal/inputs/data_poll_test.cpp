// The data page's poll pacing: every 1.1 s while answers are quick, never over an answer that is
// still coming in, and on again when the board sends fewer lines than asked or none.
#include <gtest/gtest.h>

#include "inputs/data_poll.h"

namespace {

// 100 ms ticks from now on until a poll is due; its time, or -1 within limitMs.
std::int64_t nextPoll(DataPoll& poll, const LineArrivals& arrivals, std::int64_t& now, std::int64_t limitMs) {
    const std::int64_t end = now + limitMs;
    while (now < end) {
        now += 100;
        if (pollTick(poll, arrivals, now)) return now;
    }
    return -1;
}

void arrive(LineArrivals& a, std::int64_t at) {
    a.gapMs = a.lines == 0 ? 0 : at - a.lastMs;
    a.lastMs = at;
    ++a.lines;
}

}  // namespace

TEST(DataPoll, CommandsPerModel) {
    EXPECT_EQ(pollCommand('S'), "a 5,200");
    EXPECT_EQ(pollCommand('F'), "a 2");
    EXPECT_EQ(pollCommand('E'), "a 2");
    EXPECT_EQ(pollLines('S'), 5);
    EXPECT_EQ(pollLines('E'), 2);
}

TEST(DataPoll, EveryElevenTicksWhileAnswersAreQuick) {
    DataPoll poll;
    LineArrivals a;
    std::int64_t now = 0;
    ASSERT_EQ(nextPoll(poll, a, now, 5000), 1100);
    for (int round = 0; round < 5; ++round) {
        pollSent(poll, 'S', now);
        const std::int64_t sent = now;
        for (int i = 0; i < 5; ++i) arrive(a, sent + 50 + 200 * i);
        EXPECT_EQ(nextPoll(poll, a, now, 5000), sent + 1100) << round;
    }
}

TEST(DataPoll, WaitsWhileASlowAnswerComesIn) {
    DataPoll poll;
    LineArrivals a;
    std::int64_t now = 0;
    ASSERT_EQ(nextPoll(poll, a, now, 5000), 1100);
    pollSent(poll, 'S', now);
    // Lines 620 ms apart: 3.1 s for the five; no poll before the fifth is in.
    for (int i = 0; i < 5; ++i) {
        const std::int64_t at = 1100 + 450 + 620 * i;
        while (now + 100 < at) {
            now += 100;
            EXPECT_FALSE(pollTick(poll, a, now)) << now;
        }
        arrive(a, at);
    }
    EXPECT_EQ(nextPoll(poll, a, now, 5000), 1100 + 450 + 620 * 4 + 100 - (1100 + 450 + 620 * 4) % 100);

    // Fewer lines than asked: quiet for twice their spacing ends the wait.
    pollSent(poll, 'S', now);
    const std::int64_t sent = now;
    arrive(a, sent + 450);
    EXPECT_FALSE(answerIn(poll, a, sent + 500));
    arrive(a, sent + 1070);
    EXPECT_FALSE(answerIn(poll, a, sent + 1070 + 1200));
    EXPECT_TRUE(answerIn(poll, a, sent + 1070 + 1240));
    EXPECT_EQ(poll.owed, 0);

    // No line at all: asked again after the answer time-out.
    DataPoll silent;
    pollSent(silent, 'E', 0);
    EXPECT_FALSE(answerIn(silent, LineArrivals{}, 2900));
    EXPECT_TRUE(answerIn(silent, LineArrivals{}, 3000));
}

// A line of 200 channels at 9600 baud takes seconds: the wait for the first line and the quiet
// between lines follow the line's speed, and lines owed by an early repeat are waited for.
TEST(DataPoll, SlowLinesOfKnownSpeed) {
    DataPoll poll;
    poll.bytesPerSecond = 960;
    LineArrivals a;
    pollSent(poll, 'S', 0);
    EXPECT_FALSE(answerIn(poll, a, 2900));
    EXPECT_TRUE(answerIn(poll, a, 3000));  // nothing known yet: asked again after 3 s
    pollSent(poll, 'S', 3000);
    EXPECT_EQ(poll.owed, 10);
    for (int i = 0; i < 5; ++i) {
        arrive(a, 5800 + 6000 * i);
        a.lastBytes = 5600;
        EXPECT_FALSE(answerIn(poll, a, 5800 + 6000 * i + 100)) << i;
    }
    // Five of the ten owed lines in; the next one takes 5.8 s, so 6 s without one is no end; twice
    // the spacing is.
    EXPECT_FALSE(answerIn(poll, a, 5800 + 6000 * 4 + 6000));
    EXPECT_EQ(poll.owed, 5);
    EXPECT_TRUE(answerIn(poll, a, 5800 + 6000 * 4 + 12000));
    // Next time the first line is awaited as long as such a line takes.
    pollSent(poll, 'S', 40000);
    EXPECT_FALSE(answerIn(poll, a, 40000 + 12600));
    EXPECT_TRUE(answerIn(poll, a, 40000 + 12700));

    // Before any line, the channels that are on tell how long the first will be.
    DataPoll fresh;
    fresh.bytesPerSecond = 960;
    fresh.expectedLineBytes = expectedValueLineBytes(200);
    pollSent(fresh, 'S', 0);
    EXPECT_FALSE(answerIn(fresh, LineArrivals{}, 12000));
}

// A poll asks for as many lines as the line carries within the 1.1 s poll interval: model S at
// 115200 baud keeps "a 5,200" for a few channels, slow lines and many channels ask for fewer, never
// for none; the length of the last line seen outranks the estimate from the channel count.
TEST(DataPoll, LinesPerPollFitTheLine) {
    struct Case {
        char model;
        int baud;  // 0: TCP, speed unknown
        int channels;
        std::size_t lastBytes;
        int lines;
        const char* command;
    };
    const Case cases[] = {
        {'S', 115200, 8, 0, 5, "a 5,200"},   {'S', 115200, 16, 0, 5, "a 5,200"}, {'S', 115200, 64, 0, 5, "a 5,200"},
        {'S', 115200, 200, 0, 2, "a 2,200"}, {'S', 57600, 200, 0, 1, "a 1,200"}, {'S', 9600, 8, 0, 4, "a 4,200"},
        {'S', 9600, 16, 0, 2, "a 2,200"},    {'S', 9600, 200, 0, 1, "a 1,200"},  {'S', 300, 1, 0, 1, "a 1,200"},
        {'S', 0, 200, 0, 5, "a 5,200"},      {'S', 9600, 200, 40, 5, "a 5,200"}, {'S', 115200, 8, 7000, 1, "a 1,200"},
        {'F', 9600, 8, 0, 2, "a 2"},         {'F', 9600, 16, 0, 2, "a 2"},       {'E', 2400, 16, 0, 1, "a 1"},
        {'E', 0, 16, 0, 2, "a 2"},
    };
    for (const Case& c : cases) {
        DataPoll poll;
        poll.bytesPerSecond = c.baud / 10;
        poll.expectedLineBytes = expectedValueLineBytes(c.channels);
        LineArrivals a;
        if (c.lastBytes) {
            a.lines = 1;
            a.lastBytes = c.lastBytes;
            answerIn(poll, a, 0);
        }
        const std::string what = std::string(1, c.model) + " " + std::to_string(c.baud) + " baud, " +
                                 std::to_string(c.channels) + " channels";
        EXPECT_EQ(pollLineCount(poll, c.model), c.lines) << what;
        EXPECT_EQ(pollCommand(poll, c.model), c.command) << what;
        pollSent(poll, c.model, 0);
        EXPECT_EQ(poll.owed, c.lines) << what;
        // Within the interval, or a single line when one line alone takes longer.
        if (c.baud > 0 && c.lines < pollLines(c.model)) {
            const std::size_t bytes = c.lastBytes ? c.lastBytes : poll.expectedLineBytes;
            const std::int64_t lineMs = static_cast<std::int64_t>(bytes) * 10000 / c.baud;
            EXPECT_TRUE(c.lines == 1 || c.lines * lineMs <= kPollIntervalMs) << what;
            EXPECT_GT((c.lines + 1) * lineMs, kPollIntervalMs) << what;
        }
    }
}
