// The factory test inside VornTerm's main window: the controls exist only with the debug setting,
// the lamp sits on the status line and prints the status dump, resets follow a new model and a
// firmware download, and a whole run against the simulated board ends green with its report. The
// report, the summary line and the lamp agree, also when a check never got its answer.
#include <algorithm>
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "app/line_order.h"
#include "core/gui_test_app.h"
#include "core/main_window.h"
#include "core/sim_child.h"
#include "app/vornterm_app.h"
#include "factory/factory_feature.h"

namespace {

namespace fs = std::filesystem;

template <class Condition> bool waitFor(Condition condition, int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class FactoryWindow : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        dir = fs::temp_directory_path() / ("vorn_factory_win_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "card");
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(dir);
    }
    void startApp(const std::string& ini, const std::string& port = {}) {
        std::ofstream(dir / "VornTerm.ini") << ini;
        VornTermOptions options;
        options.workDir = dir.string();
        options.port = port;
        app = std::make_unique<VornTermApp>(options);
        app->window().show();
        QApplication::processEvents();
    }
    // A control of the main window itself (the Inputs page has controls 891 and 894 of its own).
    QWidget* control(int id) {
        return app->window().centralWidget()->findChild<QWidget*>(QStringLiteral("id%1").arg(id),
                                                                  Qt::FindDirectChildrenOnly);
    }

    fs::path dir;
    std::unique_ptr<VornTermApp> app;
};

TEST_F(FactoryWindow, DebugOffHasNoTestAndJudgesNothing) {
    startApp("debug=0\n");
    EXPECT_EQ(control(891), nullptr);
    EXPECT_EQ(control(894), nullptr);
    EXPECT_EQ(app->feature<FactoryFeature>(), nullptr);
    EXPECT_FALSE(app->window().hasAction(891));
    EXPECT_FALSE(receiverHasHandler(app->rx, line_order::kFactoryTest));
    EXPECT_TRUE(std::none_of(app->host.tickSteps.begin(), app->host.tickSteps.end(),
                             [](const TickStep& s) { return s.stage == TickStage::Early; }));
}

TEST_F(FactoryWindow, LampOnTheStatusLinePrintsTheDump) {
    startApp("debug=x\n");
    FactoryFeature* f = app->feature<FactoryFeature>();
    ASSERT_NE(f, nullptr);
    QWidget* button = control(891);
    auto* lamp = qobject_cast<QAbstractButton*>(control(894));
    ASSERT_TRUE(button && lamp);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(lamp->isEnabled());
    const int h = app->window().centralWidget()->height();
    EXPECT_EQ(button->geometry(), QRect(450, h - 21, 21, 21));
    EXPECT_EQ(lamp->geometry(), QRect(475, h - 18, 80, 16));
    EXPECT_TRUE(f->test.lampShown.load());

    // Lines from the board are judged (receive thread's consumer).
    receiverOfferLine(app->rx, line_order::kFactoryTest, "dr=3 de=0 ad=0 dg=0");
    QTest::mouseClick(lamp, Qt::LeftButton);
    const std::string text = app->view.text();
    for (const char* line :
         {"0 file data\r\n1 disk dr=0\r\n0 vornrs232.txt 0/1000\r\n0 res a12\r\n2 ad=0\r\n0 rtc\r\n0 t="})
        EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(lamp->grab().toImage().pixelColor(2 + 10 + 5, 7), QColor(255, 0, 0));

    // Every firmware download resets the test.
    for (auto& hook : app->host.firmwareDownloadEnded) hook();
    EXPECT_EQ(factoryChecks(f->test).state[kCheckDisk], kCheckUnjudged);
    EXPECT_EQ(lamp->grab().toImage().pixelColor(2 + 10 + 5, 7), QColor(255, 255, 0));

    // A board of another model resets it; the same model again does not.
    receiverOfferLine(app->rx, line_order::kFactoryTest, "dr=3 de=0 ad=0 dg=0");
    f->test.lastModel = 'S';
    f->test.modelLetter = [] { return 'S'; };
    for (auto& hook : app->host.modelChanged) hook();
    EXPECT_EQ(factoryChecks(f->test).state[kCheckDisk], kCheckFailed);
    f->test.modelLetter = [] { return 'E'; };
    for (auto& hook : app->host.modelChanged) hook();
    EXPECT_EQ(factoryChecks(f->test).state[kCheckDisk], kCheckUnjudged);
}

// Button 891 against vornsim, the window's own ticks counted by hand: a good model S board ends
// with every dot green, the beep and the report line PASS in the start folder.
TEST_F(FactoryWindow, GoodModelSBoardThroughTheWindow) {
    if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
    std::ofstream(dir / "card" / "vornrs2.txt") << std::string(1000, 'x');
    SimChild sim;
    ASSERT_TRUE(sim.start({"--model", "S", "--card", (dir / "card").string()}));
    startApp("debug=x\nBaud=115200\n", sim.device());
    ASSERT_TRUE(waitFor([&] { return linkIsOpen(app->link); }));
    FactoryFeature* f = app->feature<FactoryFeature>();
    ASSERT_NE(f, nullptr);
    std::vector<FactorySound> sounds;
    std::mutex soundMutex;
    f->test.sound = [&](FactorySound s) {
        std::lock_guard lock(soundMutex);
        sounds.push_back(s);
    };
    f->test.timing.countdownS = 1000000;  // the window's timer must not reach it: ticks are counted here

    QTest::mouseClick(qobject_cast<QAbstractButton*>(control(891)), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return app->view.text().find(";st;z;ad=100ms;go;wt 500") != std::string::npos; }));
    {
        std::lock_guard lock(f->test.mutex);
        f->test.stepCountdown = 1;
    }
    app->window().tick();  // the countdown runs out: the second step
    ASSERT_TRUE(waitFor([&] { return app->view.text().find("Factory test PASS: ") != std::string::npos; }));
    {
        std::lock_guard lock(soundMutex);
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.front(), FactorySound::Beep);
    }
    EXPECT_EQ(factoryChecks(f->test).state, (std::array<int, kCheckCount>{2, 2, 2, 2, 2, 2, 2}));
    QApplication::processEvents();
    const QImage image = control(894)->grab().toImage();
    for (int i : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(image.pixelColor(2 + 10 * i + 5, 7), QColor(0, 255, 0)) << i;
    const std::string report = readAll(dir / kFactoryReportFile);
    EXPECT_NE(report.find(",S,PASS,"), std::string::npos) << report;
    app->shutdown();
}

// A model F run through the window, the ticks counted by hand: starts the test, runs the second step
// and ticks on past the step's error window before the board's answers are in.
class FactoryWindowModelF : public FactoryWindow {
protected:
    void run(const std::vector<std::string>& simArgs) {
        ASSERT_TRUE(sim.start(simArgs));
        startApp("debug=x\nBaud=9600\ntarget=VornLog F v1404\n", sim.device());
        ASSERT_TRUE(waitFor([&] { return linkIsOpen(app->link); }));
        f = app->feature<FactoryFeature>();
        ASSERT_NE(f, nullptr);
        f->test.sound = [](FactorySound) {};
        f->test.timing.countdownEF = 1000000;   // the window's timer must not reach them: ticks are
        f->test.timing.answerWindow = 1000000;  // counted here
        QTest::mouseClick(qobject_cast<QAbstractButton*>(control(891)), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] {
            return app->view.text().find(";st;z;rx=1;a12=a*3.814685+0,2;ad=100ms;fo=1;go") != std::string::npos;
        }));
        {
            std::lock_guard lock(f->test.mutex);
            f->test.stepCountdown = 1;
        }
        for (int i = 0; i < f->test.timing.stepWindow + 10; ++i) app->window().tick();
    }
    bool summaryShown() { return app->view.text().find("Factory test ") != std::string::npos; }
    QColor dot(int check) {
        QApplication::processEvents();
        return control(894)->grab().toImage().pixelColor(2 + 10 * check + 5, 7);
    }
    // The report's line of this run, split at its commas.
    std::vector<std::string> reportFields() {
        std::istringstream in(readAll(dir / kFactoryReportFile));
        std::string header, line;
        std::getline(in, header);
        std::getline(in, line);
        std::vector<std::string> fields;
        std::istringstream cut(line);
        for (std::string field; std::getline(cut, field, ',');) fields.push_back(field);
        return fields;
    }
    // The verdict column of a check in the report line (time, board, model, result, then pairs).
    static std::size_t verdictColumn(int check) { return 4 + 2 * static_cast<std::size_t>(check); }

    SimChild sim;
    FactoryFeature* f = nullptr;
};

TEST_F(FactoryWindowModelF, GoodBoardReportsPassOnceEveryAnswerIsIn) {
    if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
    run({"--model", "F", "--card", (dir / "card").string()});
    ASSERT_TRUE(waitFor([&] { return summaryShown(); }));
    EXPECT_NE(app->view.text().find("Factory test PASS: VornLog F v1404"), std::string::npos) << app->view.text();
    for (int i : {0, 1, 3, 4, 5, 6}) {
        EXPECT_EQ(factoryChecks(f->test).state[static_cast<std::size_t>(i)], kCheckPassed) << i;
        EXPECT_EQ(dot(i), QColor(0, 255, 0)) << i;
    }
    const std::vector<std::string> fields = reportFields();
    ASSERT_EQ(fields.size(), 4 + 2u * kCheckCount) << readAll(dir / kFactoryReportFile);
    EXPECT_EQ(fields[2], "F");
    EXPECT_EQ(fields[3], "PASS");
    for (int i : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(fields[verdictColumn(i)], "pass") << i;
    app->shutdown();
}

TEST_F(FactoryWindowModelF, CheckNeverAnsweredFailsAsNoAnswerEverywhere) {
    if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
    run({"--model", "F"});  // no card: no data file comes, the other checks are answered
    ASSERT_TRUE(waitFor([&] { return factoryChecks(f->test).state[kCheckInterval] != kCheckUnjudged; }));
    EXPECT_FALSE(summaryShown());     // the run waits for the last answer
    f->test.timing.answerWindow = 2;  // then the board stays silent
    for (int i = 0; i < 3; ++i) app->window().tick();
    ASSERT_TRUE(waitFor([&] { return summaryShown(); }));
    EXPECT_NE(app->view.text().find("Factory test FAIL: VornLog F v1404 (file data: no answer)"), std::string::npos)
        << app->view.text();
    EXPECT_EQ(factoryChecks(f->test).state[kCheckFileData], kCheckFailed);
    EXPECT_EQ(dot(kCheckFileData), QColor(255, 0, 0));
    for (int i : {1, 3, 4, 5, 6}) EXPECT_EQ(dot(i), QColor(0, 255, 0)) << i;
    const std::vector<std::string> fields = reportFields();
    ASSERT_EQ(fields.size(), 4 + 2u * kCheckCount) << readAll(dir / kFactoryReportFile);
    EXPECT_EQ(fields[3], "FAIL");
    EXPECT_EQ(fields[verdictColumn(kCheckFileData)], "no answer");
    for (int i : {1, 3, 4, 5, 6}) EXPECT_EQ(fields[verdictColumn(i)], "pass") << i;
    app->shutdown();
}

}  // namespace
