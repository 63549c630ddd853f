// Writing to a board from VornTerm's main window, against the simulated board: Download to board
// refuses when nothing was loaded, warns before it sends another model's configuration, asks once
// (naming the board and what would change), and Erase to Factory Standard asks first. What reached
// the board is read back from the simulator's trace of every byte it received; a "Load from board"
// after the action marks the point up to which anything sent before would have arrived.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "config/config_feature.h"
#include "core/gui_test_app.h"
#include "core/main_window.h"
#include "core/sim_child.h"
#include "app/vornterm_app.h"
#include "transfer/transfer_thread.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

template <class Condition> bool waitFor(Condition condition, int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

class ConfigWindow : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
        dir = fs::temp_directory_path() / ("vorn_config_win_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (app) app->shutdown();
        app.reset();
        sim.reset();
        if (!dir.empty()) fs::remove_all(dir);
    }
    // A model E board on the link; VornTerm last used model F (its saved target).
    void start() {
        sim = std::make_unique<SimChild>();
        ASSERT_TRUE(sim->start({"--model", "E", "--trace-file", (dir / "trace.txt").string()}));
        std::ofstream(dir / "VornTerm.ini") << "target=VornLog F v1404\nBaud=9600\n";
        VornTermOptions options;
        options.workDir = dir.string();
        options.port = sim->device();
        app = std::make_unique<VornTermApp>(options);
        app->window().show();
        ASSERT_TRUE(waitFor([&] { return linkIsOpen(app->link); }));
        app->host.ask = [this](const UserQuestion& q) {
            asked.push_back(q);
            return UserAnswer{answerYes, tickDontAskAgain};
        };
    }
    ConfigFeature& config() { return *app->feature<ConfigFeature>(); }
    ParameterTable& table() { return config().session.table; }
    QAbstractButton* toolbarButton(int id) {
        return app->window().findChild<QAbstractButton*>(QStringLiteral("id%1").arg(id));
    }
    // Load from board (the toolbar button) and wait until the whole listing has arrived.
    void loadFromBoard() {
        std::uint64_t before;
        {
            std::lock_guard lock(table().mutex);
            before = table().identityGeneration;
        }
        QTest::mouseClick(toolbarButton(860), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard lock(table().mutex);
            if (table().identityGeneration == before) return false;
            for (const auto& r : table().records)
                if (r.id == "uc") return r.present != 0;
            return false;
        }));
        QApplication::processEvents();
    }
    void download() {
        QTest::mouseClick(toolbarButton(864), Qt::LeftButton);
        transferJoin(*app->transfer);
        QApplication::processEvents();
    }
    // The lines of what the board received ("rx: ..." of the trace), in order.
    Lines received() {
        std::ifstream in(dir / "trace.txt");
        Lines lines;
        for (std::string line; std::getline(in, line);)
            if (const std::size_t p = line.find("rx: "); p != std::string::npos) lines.push_back(line.substr(p + 4));
        return lines;
    }
    int receivedWith(const std::string& text) {
        const Lines r = received();
        return static_cast<int>(
            std::count_if(r.begin(), r.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    bool shown(const std::string& text) { return app->view.text().find(text) != std::string::npos; }

    fs::path dir;
    std::unique_ptr<SimChild> sim;
    std::unique_ptr<VornTermApp> app;
    std::vector<UserQuestion> asked;
    bool answerYes = false;
    bool tickDontAskAgain = false;
};

TEST_F(ConfigWindow, DownloadWithNothingLoadedSendsNothing) {
    start();
    answerYes = true;  // even a Yes would not help: nothing is asked
    download();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(shown("Download to board: no configuration loaded from the board or from a file, nothing sent"));
    loadFromBoard();  // everything sent before it has reached the board
    EXPECT_EQ(receivedWith("conf"), 1);
    EXPECT_EQ(receivedWith("="), 0);
}

TEST_F(ConfigWindow, ModelFConfigurationToModelEBoardNeedsTheWarningConfirmed) {
    start();
    loadFromBoard();  // the board on the link says who it is
    const fs::path file = dir / "site_f.txt";
    std::ofstream(file) << "# Configuration VornLog F v1404 16Dec2026 10:00:00\n"
                           "rn=vornrs2\nbd=9600\nbb=19200\nad=5s\nas=1\na12=a*3.814685+0,2\nm0=\nm1=\nm2=\n";
    ASSERT_EQ(configLoadFromFile(config(), file.string()), 1);

    download();  // answered No
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].warning);
    EXPECT_TRUE(asked[0].dontAskAgain.empty());
    EXPECT_NE(asked[0].text.find("Board: VornLog E v1404"), std::string::npos) << asked[0].text;
    EXPECT_NE(asked[0].text.find("Model or firmware differ: the configuration is for VornLog F v1404, the board is "
                                 "VornLog E v1404."),
              std::string::npos)
        << asked[0].text;
    EXPECT_TRUE(shown("Download to board cancelled, nothing sent"));
    loadFromBoard();
    EXPECT_EQ(receivedWith("="), 0);

    ASSERT_EQ(configLoadFromFile(config(), file.string()), 1);
    answerYes = true;
    tickDontAskAgain = true;  // not offered with a warning: it must not stick
    download();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(config().writeGuard.downloadAskSkipped);
    EXPECT_FALSE(shown("Error no reply"));
    EXPECT_FALSE(shown("expected:"));
    EXPECT_EQ(receivedWith("ad=5s"), 1);
    EXPECT_EQ(receivedWith("bb="), 0);  // only what model E has is sent
    EXPECT_EQ(receivedWith("a12="), 0);
    EXPECT_EQ(receivedWith("m0="), 0);
}

TEST_F(ConfigWindow, OneQuestionNamesTheBoardAndWhatDiffers) {
    start();
    loadFromBoard();
    setParameterValue(table(), "ad", "2s");
    download();  // answered No
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].warning);
    EXPECT_EQ(
        asked[0].text.rfind("Board: VornLog E v1404\nConfiguration read from the board VornLog E v1404\n1 of the ", 0),
        0u)
        << asked[0].text;
    EXPECT_NE(asked[0].text.find(" parameters to send differ from the last listing read from this board: ad\n"),
              std::string::npos)
        << asked[0].text;
    EXPECT_EQ(receivedWith("ad=2s"), 0);

    answerYes = true;
    tickDontAskAgain = true;
    download();
    download();  // not asked again until VornTerm is closed
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(receivedWith("ad=2s"), 2);
    EXPECT_FALSE(shown("Error no reply"));
}

TEST_F(ConfigWindow, EraseAsksFirstNamingTheBoard) {
    start();
    loadFromBoard();
    app->window().action(868)->trigger();  // answered No
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Erase to Factory Standard");
    EXPECT_EQ(asked[0].text.rfind("Board: VornLog E v1404\n", 0), 0u) << asked[0].text;
    EXPECT_TRUE(shown("Erase to Factory Standard cancelled, nothing sent"));
    loadFromBoard();
    EXPECT_EQ(receivedWith("z;"), 0);

    answerYes = true;
    app->window().action(868)->trigger();
    ASSERT_TRUE(waitFor([&] { return receivedWith("z;conf") == 1; }));
}

}  // namespace
