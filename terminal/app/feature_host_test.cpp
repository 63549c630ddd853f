// The hooks the main window gives the feature areas: the tick's steps and their order, page
// selection and the LF-on-Enter flag.
#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/tick_order.h"
#include "core/feature_host.h"
#include "inputs/channel_page.h"
#include "inputs/inputs_feature.h"
#include "core/gui_test_app.h"
#include "core/main_window.h"
#include "app/vornterm_app.h"
#include "transfer/samba_feature.h"

namespace {

namespace fs = std::filesystem;
using Steps = std::vector<std::string>;

class FeatureHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        dir = fs::temp_directory_path() / ("vorn_host_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        VornTermOptions options;
        options.workDir = dir.string();
        app = std::make_unique<VornTermApp>(options);
        app->window().show();
        QApplication::processEvents();
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(dir);
    }
    // Every tick step records itself; the countdown ends the tick while endTick is set.
    void recordSteps() {
        TermFeatureHost& host = app->host;
        addTickStep(host, TickStage::Early, tick_order::kFactoryCountdowns, [this] {
            steps.push_back("countdowns");
            return endTick;
        });
        // Registered out of order: the order values decide.
        addTickWork(host, TickStage::Main, tick_order::kOnlineStep, [this] { steps.push_back("online"); });
        addTickWork(host, TickStage::Main, tick_order::kPhoneBookWatch, [this] { steps.push_back("phonebook"); });
        host.commitEdits.push_back([this](int tab) { steps.push_back("commit " + std::to_string(tab)); });
        addTickWork(host, TickStage::WhileReceiving, 0, [this] { steps.push_back("poll"); });
    }
    fs::path dir;
    std::unique_ptr<VornTermApp> app;
    Steps steps;
    bool endTick = false;
};

TEST_F(FeatureHostTest, TickRunsTheStepsInOrder) {
    recordSteps();
    struct Case {
        const char* what;
        bool endTick;
        bool receiveEnable;
        Steps expected;
    };
    const Case cases[] = {
        {"every step", false, true, {"countdowns", "phonebook", "online", "commit 0", "poll"}},
        {"an expired countdown ends the tick", true, true, {"countdowns"}},
        {"a transfer owns the link: no poll", false, false, {"countdowns", "phonebook", "online", "commit 0"}},
    };
    for (const auto& c : cases) {
        endTick = c.endTick;
        app->rx.receiveEnable = c.receiveEnable;
        steps.clear();
        app->window().tick();
        EXPECT_EQ(steps, c.expected) << c.what;
        app->rx.receiveEnable = true;
    }
    // The tick after an early end runs again (the re-entry guard was cleared).
    endTick = false;
    steps.clear();
    app->window().tick();
    EXPECT_EQ(steps.size(), 5u);
}

TEST_F(FeatureHostTest, SelectMainTabCommitsTheLeftPageAndRefreshes) {
    TermFeatureHost& host = app->host;
    ASSERT_TRUE(host.selectMainTab);
    ASSERT_TRUE(host.currentMainTab);
    Steps seen;
    host.commitEdits.push_back([&](int tab) { seen.push_back("commit " + std::to_string(tab)); });
    host.tabChanged.push_back([&](int tab) { seen.push_back("changed " + std::to_string(tab)); });
    host.selectMainTab(4);
    EXPECT_EQ(host.currentMainTab(), 4);
    EXPECT_EQ(seen, (Steps{"commit 0", "changed 4"}));
    // The upload page is shown, the terminal keeps its bottom rows.
    auto* tabs = app->window().findChild<QTabBar*>(QStringLiteral("tabs811"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabData(tabs->currentIndex()).toInt(), 4);
    seen.clear();
    host.selectMainTab(4);  // already shown: nothing is committed or rebuilt
    EXPECT_TRUE(seen.empty());
    host.innerTabChanged();
    EXPECT_EQ(seen, (Steps{"changed 4"}));
    seen.clear();
    host.selectMainTab(0);
    EXPECT_EQ(host.currentMainTab(), 0);
    EXPECT_EQ(seen, (Steps{"commit 4", "changed 0"}));
}

TEST_F(FeatureHostTest, ShowInputsPageSelectsTheSubTabFirst) {
    TermFeatureHost& host = app->host;
    Steps seen;
    InputsFeature* inputs = app->feature<InputsFeature>();
    ASSERT_NE(inputs, nullptr);
    ASSERT_NE(inputs->page, nullptr);
    auto selectMain = host.selectMainTab;
    host.selectMainTab = [&](int page) {
        seen.push_back("inputs " + std::to_string(inputs->page->selectedPageId()));
        seen.push_back("main " + std::to_string(page));
        selectMain(page);
    };
    inputs->showPage(9002);
    EXPECT_EQ(seen, (Steps{"inputs 9002", "main 2"}));
}

TEST_F(FeatureHostTest, LfOnEnterIsTheHostsFlag) {
    app.reset();  // saves its settings: the debug switch is written after
    std::ofstream(dir / "VornTerm.ini") << "debug=x\n";
    VornTermOptions options;
    options.workDir = dir.string();
    app = std::make_unique<VornTermApp>(options);
    QAction* persil = app->window().action(854);
    ASSERT_NE(persil, nullptr);
    EXPECT_FALSE(app->host.lfOnEnter.load());
    persil->trigger();
    EXPECT_TRUE(app->host.lfOnEnter.load());
    EXPECT_TRUE(persil->isChecked());
    persil->trigger();
    EXPECT_FALSE(app->host.lfOnEnter.load());
}

// One number names one control: the debug menu's ROM-monitor entry is found through the window (the
// features ask the host, not every window), and its check mark follows the mode.
TEST_F(FeatureHostTest, AnIdNamesOneControlFoundThroughTheWindow) {
    app.reset();
    std::ofstream(dir / "VornTerm.ini") << "debug=x\n";
    VornTermOptions options;
    options.workDir = dir.string();
    app = std::make_unique<VornTermApp>(options);
    MainWindow& w = app->window();
    EXPECT_EQ(w.findChildren<QObject*>(QStringLiteral("id851")).size(), 1u);
    ASSERT_TRUE(app->host.action);
    QAction* entry = app->host.action(851);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, w.action(851));
    EXPECT_EQ(app->host.action(4711), nullptr);
    for (bool expected : {true, false}) {
        w.command(851);
        EXPECT_EQ(sambaModeOn(app->rx), expected);
        EXPECT_EQ(entry->isChecked(), expected);
    }
}

}  // namespace
