// End to end: the clock commands against the simulated board (vornsim).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "config/clock_setting.h"
#include "config/config_sim_support.h"
#include "config/config_test_support.h"

namespace {

using namespace std::chrono;

class ClockBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (vornsimPath().empty()) GTEST_SKIP() << "vornsim is not built";
        // Two hours off, so that a clock that was not set shows.
        board = std::make_unique<SimulatedBoard>(out, texts,
                                                 std::vector<std::string>{"--clock-offset", "-7200", "--answer-ti"});
        ASSERT_TRUE(board->started()) << "vornsim did not start";
        board->session.subscribeLines(
            line_order::kConfiguration,
            [this](const std::string& line) {
                std::lock_guard lock(mutex);
                lines.push_back(line);
                changed.notify_all();
            },
            LineDelivery::NotDuringFileUpload);
        board->startReceiver();
        ctx = board->session.context();
        ctx.transfer = nullptr;  // no transfer thread here
        clock.ctx = &ctx;
    }

    // Asks "ti ms" and returns the board's time of day in ms, with the PC's local time of day
    // just before asking and just after the answer came.
    struct Reading {
        std::int64_t board, before, after;
    };
    Reading askClock() {
        std::size_t seen;
        {
            std::lock_guard lock(mutex);
            seen = lines.size();
        }
        Reading r{};
        r.before = localMsOfDay();
        EXPECT_EQ(linkWriteText(board->link, "ti ms\n"), 1);
        std::unique_lock lock(mutex);
        for (;;) {
            for (; seen < lines.size(); ++seen) {
                int h, m, s, ms;
                if (std::sscanf(lines[seen].c_str(), "ti=%2d%2d%2d dt=%*6d ms=%3d", &h, &m, &s, &ms) == 4) {
                    r.after = localMsOfDay();
                    r.board = (h * 3600LL + m * 60 + s) * 1000 + ms;
                    return r;
                }
            }
            if (!changed.wait_for(lock, seconds(20), [&] { return lines.size() > seen; })) {
                ADD_FAILURE() << "no clock answer";
                return r;
            }
        }
    }

    MessageRecorder out;
    Catalogue texts;
    TermContext ctx;
    ClockSetting clock;
    std::unique_ptr<SimulatedBoard> board;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
};

TEST_F(ClockBoardTest, NowSetsTheBoardToThePcsSecond) {
    Reading r = askClock();
    EXPECT_GT(std::llabs(foldDayDeltaMs(r.board - r.before)), 3'600'000);  // two hours off at start
    ASSERT_EQ(sendDateTime(clock, 0), 1);
    r = askClock();
    // Set to the whole second of the moment it was sent: at most a second behind.
    EXPECT_GE(foldDayDeltaMs(r.board - r.before), -1000 - 100);
    EXPECT_LE(foldDayDeltaMs(r.board - r.after), 100);
    EXPECT_TRUE(out.contains("ti="));
}

TEST_F(ClockBoardTest, HourBackSetsTheBoardAnHourBehind) {
    ASSERT_EQ(sendDateTime(clock, 1), 1);
    const Reading r = askClock();
    EXPECT_GE(foldDayDeltaMs(r.board - r.before), -3'600'000 - 1000 - 100);
    EXPECT_LE(foldDayDeltaMs(r.board - r.after), -3'600'000 + 100);
}

TEST_F(ClockBoardTest, AtTheSecondEdgeSetsTheMilliseconds) {
    ASSERT_EQ(sendDateTime(clock, 2), 1);  // returns at once; the worker writes at the edge
    clockWaitIdle(clock);
    const Reading r = askClock();
    // The board was set to hh:mm:ss.000 at the PC's second edge: it runs with the PC's clock.
    EXPECT_GE(foldDayDeltaMs(r.board - r.before), -100);
    EXPECT_LE(foldDayDeltaMs(r.board - r.after), 100);
}

}  // namespace
