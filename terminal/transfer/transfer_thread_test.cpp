// The transfer thread runs one job at a time and lets the Stop entry end it.
#include "transfer/transfer_thread.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(TransferThread, OneJobAtATimeAndOnlyRegisteredCommands) {
    TransferThread t;
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
    t.jobs[703] = [&] {
        ++runs;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    t.jobs[702] = [&] { ++runs; };

    EXPECT_EQ(transferStart(t, 999), 0);
    ASSERT_EQ(transferStart(t, 703), 1);
    EXPECT_TRUE(t.running);
    EXPECT_EQ(t.currentCommand, 703);
    EXPECT_EQ(transferStart(t, 702), 0);  // refused while one runs
    release = true;
    transferJoin(t);
    EXPECT_FALSE(t.running);
    EXPECT_EQ(t.currentCommand, 0);
    ASSERT_EQ(transferStart(t, 702), 1);  // the next start is allowed again
    transferJoin(t);
    EXPECT_EQ(runs, 2);
}

TEST(TransferThread, StopRequestIsClearedAtStartAndSeenByTheJob) {
    TransferThread t;
    std::atomic<int> blocks{0};
    t.jobs[864] = [&] {
        while (!t.stopRequest) {
            ++blocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    transferRequestStop(t);  // a stale request from before does not stop the next job
    ASSERT_EQ(transferStart(t, 864), 1);
    while (blocks < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    transferRequestStop(t);
    transferJoin(t);
    EXPECT_FALSE(t.running);
}

TEST(TransferThread, DestroyingStopsAndJoinsARunningJob) {
    std::atomic<bool> ended{false};
    {
        TransferThread t;
        t.jobs[703] = [&] {
            while (!t.stopRequest) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ended = true;
        };
        ASSERT_EQ(transferStart(t, 703), 1);
    }
    EXPECT_TRUE(ended);
}

}  // namespace
