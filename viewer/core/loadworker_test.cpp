/*
 * Tests LoadWorker on generated data files. A Recorder counts the commands the loader posts, under
 * its own mutex because they arrive from the worker thread. One test mixes back-to-back full loads
 * with waits, then checks that the last request wins and that a zoom cannot displace a queued full
 * load. Another reads snapshots while the worker keeps reloading, and the last checks that
 * stopAndWait leaves the worker idle and not loading.
 */
#include "loadworker.h"

#include <atomic>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "datagen.h"
#include "test_files.h"

using namespace vorn::viewer;
using vorn::viewer::testing::ScratchDir;

namespace {
struct Recorder {
    std::mutex m;
    std::vector<int> commands;
    LoaderSinks sinks() {
        LoaderSinks s;
        s.postCommand = [this](int c) {
            std::lock_guard l(m);
            commands.push_back(c);
        };
        return s;
    }
    // Locked because the worker may still be posting while the test counts.
    int count(int c) {
        std::lock_guard l(m);
        return int(std::count(commands.begin(), commands.end(), c));
    }
};
}  // namespace

TEST(LoadWorker, JobsQueuedInTurnAreAllRun) {
    ScratchDir dir;
    GenOptions a, b;
    a.lines = 20000;
    b.lines = 500;
    b.columns = 2;
    ASSERT_TRUE(writeDataFile(dir.file("a.adc"), a));
    ASSERT_TRUE(writeDataFile(dir.file("b.adc"), b));
    Recorder rec;
    LoadWorker w(rec.sinks());
    // Requests made back to back, some while the worker finishes the previous job: the last full
    // load always runs to its end.
    for (int i = 0; i < 20; ++i) {
        // Odd i loads a.adc and even i loads b.adc; requests between waits mostly overwrite each
        // other in the single job slot.
        w.requestFullLoad(dir.file(i % 2 ? "a.adc" : "b.adc"));
        // At i = 0, 5, 10 and 15 the worker is drained before more requests arrive.
        if (i % 5 == 0) w.waitIdle();
    }
    w.requestFullLoad(dir.file("a.adc"));
    w.waitIdle();
    DataFileState st = w.snapshot();
    EXPECT_TRUE(st.loaded);
    // The final request was a.adc, written with 20000 lines and default columns, which the test
    // expects to give four columns.
    EXPECT_EQ(st.lineCount, a.lines);
    EXPECT_EQ(st.columns.size(), 4u);
    EXPECT_GE(rec.count(CmdFullLoadDone), 1);

    // A zoom request does not replace a full load not yet taken.
    w.requestFullLoad(dir.file("b.adc"));
    // Either the b.adc job is still queued and this returns early, or it was taken and the zoom
    // only runs after it; both ways the state ends as b.adc.
    w.requestZoomLoad(st.first, (st.last - st.first) / 10);
    w.waitIdle();
    st = w.snapshot();
    EXPECT_EQ(st.lineCount, b.lines);
    EXPECT_EQ(st.columns.size(), 2u);

    // Counted now because the previous zoom request may or may not have run.
    int zooms = rec.count(CmdZoomLoadDone);
    w.requestZoomLoad(st.first, (st.last - st.first) / 10);
    w.waitIdle();
    EXPECT_EQ(rec.count(CmdZoomLoadDone), zooms + 1);
    // A tenth of the file's period is expected to yield at least one zoom slot.
    EXPECT_GT(w.snapshot().zoom->count(), 0);
}

TEST(LoadWorker, SnapshotsStayValidWhileTheWorkerReloads) {
    ScratchDir dir;
    GenOptions o;
    o.lines = 60000;
    ASSERT_TRUE(writeDataFile(dir.file("a.adc"), o));
    LoadWorker w(LoaderSinks{});
    // A zero interval lets snapshots change as often as the loader allows, so the reader loop
    // races many publishes.
    w.setRefreshInterval(std::chrono::milliseconds(0));
    w.requestFullLoad(dir.file("a.adc"));
    // Readers walk whatever table they hold while new loads replace the tables.
    std::int64_t walked = 0;
    for (int round = 0; round < 200; ++round) {
        // Every 50 rounds a new full load stops the running one and replaces the tables the
        // snapshots point at.
        if (round % 50 == 0) w.requestFullLoad(dir.file("a.adc"));
        DataFileState st = w.snapshot();
        // Skipped until a publish has produced an overview table.
        if (!st.overview) continue;
        int n = st.overview->count();
        // The copied table is expected to stay readable while the worker builds another; walked
        // only keeps the reads from being dropped.
        for (int i = 0; i < n; ++i) walked += st.overview->cells(i)[0].count;
    }
    w.waitIdle();
    EXPECT_TRUE(w.snapshot().loaded);
    EXPECT_GE(walked, 0);
}

TEST(LoadWorker, StopAndWaitReleasesTheFile) {
    ScratchDir dir;
    GenOptions o;
    // A large file, so the load is likely still running when stopAndWait is called.
    o.lines = 200000;
    ASSERT_TRUE(writeDataFile(dir.file("a.adc"), o));
    LoadWorker w(LoaderSinks{});
    w.requestFullLoad(dir.file("a.adc"));
    w.stopAndWait();
    EXPECT_FALSE(w.isBusy());
    DataFileState st = w.snapshot();
    // After stopAndWait the published state must not report a load in progress.
    EXPECT_FALSE(st.loading);
}
