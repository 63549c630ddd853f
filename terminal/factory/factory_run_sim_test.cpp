// The factory test end to end against the simulated board in its fixture: the start, the counted
// ticks (no real seconds), the board's answers judged on the receive thread, the model S end with
// its resolution retry and sounds, and the report line of each run.
#include "app/line_order.h"
#include "factory/factory_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "config/config_sim_support.h"
#include "core/recording_output.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A report file that does not exist reads as empty text.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// getline drops the last line end, so a header and one run give exactly two entries.
Lines linesOf(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each test gets its own folder named by process id and test name, and the whole fixture is
// skipped when the simulator has not been built.
class FactoryRunSim : public ::testing::Test {
protected:
    void SetUp() override {
        if (vornsimPath().empty()) GTEST_SKIP() << "vornsim not built";
        dir = fs::temp_directory_path() / ("vorn_factory_sim_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // The card folder is handed to the simulated board as its memory card, so a test can place
        // files on it before the board starts.
        fs::create_directories(dir / "card");
    }
    void TearDown() override {
        // The board is released before its folder is removed.
        board.reset();
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Starts vornsim as a board of `model` with its card folder and the fixture faults in `faults`.
    void startBoard(char model, const Lines& faults, bool lampShown = true) {
        Lines args = {"--model", std::string(1, model), "--card", (dir / "card").string()};
        args.insert(args.end(), faults.begin(), faults.end());
        board = std::make_unique<SimulatedBoard>(out, texts, args);
        ASSERT_TRUE(board->started());
        ctx = board->session.context();
        // The context is the session's copy; without a transfer pointer the factory code uses only
        // out, texts and the link.
        ctx.transfer = nullptr;  // no transfer thread here
        test.ctx = &ctx;
        // The clock gets the same context, so the date and time that start the test reach the
        // simulated board.
        test.clock.ctx = &ctx;
        test.modelLetter = [model] { return model; };
        test.boardText = [model] { return std::string("VornLog ") + model + " v1404"; };
        // The sound hook runs on the receive thread, so the recorded list is guarded by its own
        // mutex.
        test.sound = [this](FactorySound s) {
            std::lock_guard lock(soundMutex);
            sounds.push_back(s == FactorySound::Beep ? "beep" : "error");
        };
        test.reportPath = (dir / kFactoryReportFile).string();
        test.lampShown = lampShown;
        // The subscription is made before the receiver starts, so no early answer of the board
        // bypasses factoryLine.
        board->session.subscribeLines(
            line_order::kFactoryTest, [this](const std::string& line) { factoryLine(test, line); },
            LineDelivery::Always);
        board->startReceiver();
    }

    // Presses the button and counts the ticks up to the second step.
    void runToSecondStep() {
        // The start window of 130 ticks outlasts both countdowns (25 and 70), so the first tick
        // that returns true is the one that sends the second step; more than 1000 ticks fails the
        // test instead of looping forever.
        factoryStart(test);
        int ticks = 0;
        while (!factoryTick(test)) ASSERT_LT(++ticks, 1000);
    }

    // Polls every 10 ms for up to 20 s by default and checks once more at the deadline, so a
    // condition met just then still counts.
    template <class Condition> bool waitFor(Condition condition, int timeoutMs = 20000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }
    Lines soundsNow() {
        std::lock_guard lock(soundMutex);
        return sounds;
    }
    // The run has ended: its report is written and its summary printed (the summary comes last).
    bool reported() { return out.count("Factory test ") > 0; }
    Lines reportLines() { return linesOf(readAll(dir / kFactoryReportFile)); }
    int countMessages(const std::string& text) {
        const Lines m = out.messages();
        return static_cast<int>(std::count(m.begin(), m.end(), text));
    }
    // Model E and F have no end marker: their run ends once every check shown has its verdict.
    void endWindow() {
        ASSERT_TRUE(waitFor([&] { return reported(); }));
    }

    fs::path dir;
    RecordingOutput out;
    Catalogue texts;
    TermContext ctx;
    std::unique_ptr<SimulatedBoard> board;
    FactoryTest test;
    std::mutex soundMutex;
    Lines sounds;
};

TEST_F(FactoryRunSim, StartCommandsAndCountdowns) {
    EXPECT_EQ(factoryStartCommands('E', 0), ";st;z;a4=a;ad=100ms;fo=1;go");
    EXPECT_EQ(factoryStartCommands('F', 0), ";st;z;rx=1;a12=a*3.814685+0,2;ad=100ms;fo=1;go");
    // Local noon on 16 December 2026 (tm_year counts from 1900 and tm_mon from 0), with tm_isdst
    // -1 letting mktime decide on daylight time; this yields the serial ending "2612".
    std::tm december{};
    december.tm_year = 126;
    december.tm_mon = 11;
    december.tm_mday = 16;
    december.tm_hour = 12;
    december.tm_isdst = -1;
    EXPECT_EQ(factoryStartCommands('S', std::mktime(&december)),
              ";st;z;ad=100ms;go;wt 500;rm -f vornlog.adc;sn=p77=2612");
    // A model letter without a test gets no commands.
    EXPECT_EQ(factoryStartCommands('2', 0), "");
    EXPECT_EQ(factoryStepCommands('S'), (Lines{"st;up vornlog.adc;ls;ar;t;z;d;ec endTstS", "ar;ec endTstS"}));

    // The step countdown of 70 (E) and 25 (S) ticks; each expiry ends the tick.
    for (char model : {'E', 'S'}) {
        // A bare FactoryTest has no context, link or report path, so only the counters are
        // exercised here.
        FactoryTest t;
        t.modelLetter = [model] { return model; };
        factoryStart(t);
        // Counting starts at 1 so the tick that returns true is included: 25 for S and 70 for E.
        int ticks = 1;
        while (!factoryTick(t)) ++ticks;
        EXPECT_EQ(ticks, model == 'S' ? 25 : 70) << model;
        EXPECT_EQ(t.errorWindow, 50);
        // The second wait is the step's window of 50 ticks; the answer window of 100 is not
        // reached, so no report is attempted.
        ticks = 1;
        while (!factoryTick(t)) ++ticks;
        EXPECT_EQ(ticks, 50) << model;
        // With both counters at 0, a further tick reports nothing.
        EXPECT_FALSE(factoryTick(t));
    }
}

TEST_F(FactoryRunSim, GoodModelEBoardPasses) {
    startBoard('E', {});
    runToSecondStep();
    endWindow();
    const FactoryChecks c = factoryChecks(test);
    // The checks not shown for model E stay unjudged (0), yet the run passes because only shown
    // checks count.
    EXPECT_EQ(c.state, (std::array<int, kCheckCount>{2, 2, 0, 0, 2, 2, 0}));
    const Lines report = reportLines();
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], factoryReportHeader());
    EXPECT_NE(report[1].find(",VornLog E v1404,E,PASS,pass,"), std::string::npos) << report[1];
    EXPECT_EQ(countMessages("Factory test PASS: VornLog E v1404"), 1);
    // A model E run makes no sound.
    EXPECT_TRUE(soundsNow().empty());
}

TEST_F(FactoryRunSim, ModelERecordOutOfRangeFails) {
    // The fault pushes one recorded value outside the range printed in the error line (476 to 528
    // against 530), so only the file data check fails.
    startBoard('E', {"--record-value", "3=530"});
    runToSecondStep();
    endWindow();
    EXPECT_EQ(factoryChecks(test).state[kCheckFileData], kCheckFailed);
    EXPECT_GE(countMessages("Error 0: a2 1240 mV 476<= 530 <= 528"), 1);
    const Lines report = reportLines();
    ASSERT_EQ(report.size(), 2u);
    // The failing file data column carries the measured value text the judge kept.
    EXPECT_NE(report[1].find(",E,FAIL,fail,a2 1240 mV=530,pass,"), std::string::npos) << report[1];
    EXPECT_EQ(countMessages("Factory test FAIL: VornLog E v1404 (file data)"), 1);
}

TEST_F(FactoryRunSim, GoodModelSBoardBeepsAndPasses) {
    fs::create_directories(dir / "card");
    // A 1000-byte file on the card shows up as the value "1000" in the report line checked below.
    std::ofstream(dir / "card" / "vornrs2.txt") << std::string(1000, 'x');
    startBoard('S', {});
    runToSecondStep();
    ASSERT_TRUE(waitFor([&] { return reported() && soundsNow().size() >= 2; }));
    // Two beeps, one for each of the two end markers the second step asked for.
    EXPECT_EQ(soundsNow(), (Lines{"beep", "beep"}));  // one per end marker
    EXPECT_EQ(factoryChecks(test).state, (std::array<int, kCheckCount>{2, 2, 2, 2, 2, 2, 2}));
    // The count of this command text in the output stands for the resolution runs: one here means
    // no retry was sent.
    EXPECT_EQ(countMessages("ar;ec endTstS"), 1);  // the second step's own, no retry
    const Lines report = reportLines();
    ASSERT_EQ(report.size(), 2u);
    EXPECT_NE(report[1].find(",VornLog S v1404,S,PASS,pass,"), std::string::npos) << report[1];
    EXPECT_NE(report[1].find(",pass,1000,pass,16 channels,"), std::string::npos) << report[1];
    EXPECT_EQ(countMessages("Factory test PASS: VornLog S v1404"), 1);
}

TEST_F(FactoryRunSim, ChannelSevenMisreadOnceIsRetriedOnce) {
    startBoard('S', {"--res-misread", "7"});
    runToSecondStep();
    ASSERT_TRUE(waitFor([&] { return reported() && soundsNow().size() >= 2; }));
    ASSERT_TRUE(waitFor([&] { return countMessages("ar;ec endTstS") >= 2; }));
    // The pause lets any further retry arrive before the counts are checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // nothing more may come
    EXPECT_EQ(countMessages("ar;ec endTstS"), 2);                 // the second step's and one retry
    EXPECT_EQ(countMessages("Error 3: a7 ~ 25 mV 22<= 37 <= 28"), 1);
    const Lines s = soundsNow();
    EXPECT_FALSE(s.empty());
    EXPECT_EQ(std::count(s.begin(), s.end(), "error"), 0);
    EXPECT_EQ(factoryChecks(test).state[kCheckResolution], kCheckPassed);
    // One misread gives exactly one retry, and its good answer turns the resolution check to
    // passed, with no error sound.
    EXPECT_EQ(factoryChecks(test).retryCount, 1);
    const Lines report = reportLines();
    ASSERT_EQ(report.size(), 2u);
    EXPECT_NE(report[1].find(",S,PASS,"), std::string::npos) << report[1];
}

// Each case starts a fresh board with one fault and expects the error sound first, the named check
// failed, a fresh two-line report, a summary naming that check and no beep.
TEST_F(FactoryRunSim, ModelSFaultsFail) {
    struct Case {
        Lines faults;
        int check;
        const char* failed;     // the summary's list
        const char* errorLine;  // printed inside the error window
        int resolutionRuns;     // "ar;ec endTstS" sent
    };
    // An always-misread channel gets two resolution runs, the step's and one retry, which shows
    // that at most one retry is sent; the other faults get one.
    const Case cases[] = {
        {{"--res-misread-always", "7"}, kCheckResolution, "res a12", "Error 3: a7 ~ 25 mV 22<= 37 <= 28", 2},
        {{"--disk-retries", "3"}, kCheckDisk, "disk dr=0", nullptr, 1},
        {{"--clock-skew", "-3"}, kCheckClock, "rtc", nullptr, 1},
        {{"--temperature", "40"}, kCheckTemperature, "t=", nullptr, 1},
        {{"--supply", "12.6"}, kCheckTemperature, "t=", "Error 6: v= 11.000<= 12.600 <= 12.500", 1},
        {{"--record-value", "1=1100"},
         kCheckFileData,
         "file data",
         "Error 0: a0 970<1000<1030 mV 970<= 1100 <= 1030",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults[0]);
        // The old board is released before the output, the sounds and the report file are cleared,
        // so each case's counts start empty; factoryStart resets the reused test's run state.
        board.reset();
        out.clear();
        {
            std::lock_guard lock(soundMutex);
            sounds.clear();
        }
        fs::remove(dir / kFactoryReportFile);
        startBoard('S', c.faults);
        runToSecondStep();
        ASSERT_TRUE(waitFor([&] { return reported() && !soundsNow().empty(); }));
        EXPECT_EQ(soundsNow().front(), "error");
        EXPECT_EQ(factoryChecks(test).state[static_cast<std::size_t>(c.check)], kCheckFailed);
        const Lines report = reportLines();
        ASSERT_EQ(report.size(), 2u);
        EXPECT_NE(report[1].find(",S,FAIL,"), std::string::npos) << report[1];
        EXPECT_EQ(countMessages(std::string("Factory test FAIL: VornLog S v1404 (") + c.failed + ")"), 1);
        if (c.errorLine) {
            EXPECT_GE(countMessages(c.errorLine), 1);
        }
        ASSERT_TRUE(waitFor([&] { return countMessages("ar;ec endTstS") >= c.resolutionRuns; }));
        // The pause lets a late retry show up before its count is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // nothing more may come
        EXPECT_EQ(countMessages("ar;ec endTstS"), c.resolutionRuns);  // at most one retry
        const Lines s = soundsNow();
        EXPECT_EQ(std::count(s.begin(), s.end(), "beep"), 0);
    }
}

TEST_F(FactoryRunSim, WithoutTheLampNothingIsJudged) {
    startBoard('S', {}, false);
    runToSecondStep();
    ASSERT_TRUE(out.waitForMessage("ar;ec endTstS", 10000));
    // The wait gives the board time to answer; because factoryLine returns early without the lamp,
    // the states must stay all unjudged.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the board's answers have come
    int ticks = 0;
    while (!factoryTick(test)) ASSERT_LT(++ticks, 1000);
    EXPECT_EQ(factoryChecks(test).state, (std::array<int, kCheckCount>{}));
    EXPECT_TRUE(soundsNow().empty());
    EXPECT_EQ(out.count("Error"), 0);
}

}  // namespace
