// A feature defined here, outside the program's list, installs into the real main window: its page
// becomes a main tab, its action a command the window runs, its tick step runs with the window's
// tick and its line handler hears the receive thread's lines.
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/feature_list.h"
#include "app/line_order.h"
#include "app/vornterm_app.h"
#include "core/feature_host.h"
#include "core/gui_test_app.h"
#include "core/main_window.h"
#include "core/term_feature.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNotesTab = 17;
constexpr int kCmdNotesMark = 4711;

class NotesFeature : public TermFeature {
public:
    explicit NotesFeature(TermContext& ctx) : ctx_(ctx) {}
    void install(TermFeatureHost& host) override {
        host.pages[kNotesTab] = [this](QWidget* parent) -> QWidget* {
            page = new QLabel(QStringLiteral("notes"), parent);
            page->setObjectName(QStringLiteral("notesPage"));
            return page;
        };
        host.pageTitles[kNotesTab] = "Notes";
        host.commands[kCmdNotesMark] = [this](const std::string& payload) { marks.push_back(payload); };
        addTickWork(host, TickStage::Main, 0, [this] { ++ticks; });
        ctx_.rx->subscribeLines(
            line_order::kConfiguration + 1,
            [this](const std::string& line) {
                std::lock_guard lock(mutex);
                lines.push_back(line);
            },
            LineDelivery::Always);
    }
    std::vector<std::string> received() {
        std::lock_guard lock(mutex);
        return lines;
    }

    QLabel* page = nullptr;
    std::vector<std::string> marks;
    int ticks = 0;

private:
    TermContext& ctx_;
    std::mutex mutex;
    std::vector<std::string> lines;
};

class TestFeatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        dir = fs::temp_directory_path() / ("vorn_test_feature_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<VornTermApp> app;
};

TEST_F(TestFeatureTest, InstallsItsPageActionTickAndLineHandler) {
    VornTermOptions options;
    options.workDir = dir.string();
    NotesFeature* notes = nullptr;
    // The program's own features, then this one.
    app = std::make_unique<VornTermApp>(options, [&notes](TermProgram& program) {
        TermFeatureList list = vorntermFeatures(program);
        auto feature = std::make_unique<NotesFeature>(program.ctx);
        notes = feature.get();
        list.push_back(std::move(feature));
        return list;
    });
    ASSERT_NE(notes, nullptr);
    MainWindow& w = app->window();
    w.show();

    // The page is a main tab of its own, shown when selected.
    auto* tabs = w.findChild<QTabBar*>(QStringLiteral("tabs811"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(notes->page, nullptr);
    EXPECT_EQ(tabs->tabText(tabs->count() - 1), QStringLiteral("Notes"));
    EXPECT_EQ(tabs->tabData(tabs->count() - 1).toInt(), kNotesTab);
    app->host.selectMainTab(kNotesTab);
    EXPECT_EQ(w.currentPage(), kNotesTab);
    EXPECT_TRUE(notes->page->isVisible());

    // The action runs through the window, also when posted.
    EXPECT_TRUE(w.hasAction(kCmdNotesMark));
    w.command(kCmdNotesMark, "direct");
    app->sink.postCommand(kCmdNotesMark, "posted");
    QTest::qWait(20);
    EXPECT_EQ(notes->marks, (std::vector<std::string>{"direct", "posted"}));

    // The tick step runs with every tick.
    const int before = notes->ticks;
    w.tick();
    w.tick();
    EXPECT_EQ(notes->ticks, before + 2);

    // A received line reaches the handler.
    for (char c : std::string("hello notes\r\n")) receiverHandleByte(app->rx, static_cast<unsigned char>(c));
    EXPECT_EQ(notes->received(), (std::vector<std::string>{"hello notes"}));
}

}  // namespace
