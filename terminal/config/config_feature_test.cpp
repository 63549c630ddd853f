/*
 * Drives ConfigFeature on a real BoardSession's context whose command poster is a queue, so posted
 * commands are recorded and run only when a test asks. install builds the feature, builds the
 * Configuration page from host.pages and runs what was posted. Tests feed lines through the
 * receiver as the board would, then check the grid boxes, the table, the model-change count, file
 * messages and the hand-off of the download to the transfer thread.
 */
#include "config/config_feature.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <cstdlib>
#include <fstream>

#include "config/config_grid_page.h"
#include "config/config_gui_test_support.h"
#include "config/config_test_support.h"
#include "transfer/transfer_thread.h"
#include "app/line_order.h"
#include "session/board_session.h"

namespace {

class ConfigFeatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Qt application must exist before any widget is made.
        testApplication();
        ctx = boardSession.context();
        // The context is copied, then its command poster replaced by the queue, so posts wait
        // until runAll.
        ctx.commands = &commands;
        host.ctx = &ctx;
        host.modelChanged.push_back([this] { ++modelChanges; });
    }
    void install() {
        feature = configFeatureCreate(host);
        parent = std::make_unique<QWidget>();
        page = host.pages.at(1)(parent.get());
        page->resize(680, 300);
        commands.runAll(host);
    }
    // Grid boxes are found by object name "id" plus a number; box(2) shows ad's value in these
    // tests.
    QLineEdit* box(int id) { return page->findChild<QLineEdit*>(QStringLiteral("id%1").arg(id)); }
    void feed(std::initializer_list<std::string> lines) {
        for (const auto& line : lines) receiverOfferLine(rx, line_order::kConfiguration, line);
    }

    MessageRecorder out;
    Catalogue texts;
    BoardSession boardSession{PortDescription{}, SessionOptions{out, texts}};
    Link& link = boardSession.link;
    Receiver& rx = boardSession.rx;
    TransferThread& transfer = boardSession.transfer;
    QueuedCommands commands;
    TermContext ctx;
    TermFeatureHost host;
    int modelChanges = 0;
    std::unique_ptr<ConfigFeature> feature;
    std::unique_ptr<QWidget> parent;
    QWidget* page = nullptr;
};

TEST_F(ConfigFeatureTest, InstallRegistersEverything) {
    install();
    for (int id : {860, 861, 862, 863, 864, 868, 840, 841, 842, 912, 865, 866, 867})
        EXPECT_TRUE(host.commands.count(id)) << id;
    EXPECT_TRUE(host.terminalTop.count(1));
    EXPECT_TRUE(host.pages.count(3));
    EXPECT_EQ(host.commitEdits.size(), 2u);  // the grid and the macros
    EXPECT_EQ(host.tabChanged.size(), 1u);
    EXPECT_TRUE(receiverHasHandler(rx, line_order::kConfiguration));
    EXPECT_TRUE(transfer.jobs.count(864));
    EXPECT_EQ(feature->targetText(), "VornLog S v1404");
    EXPECT_EQ(feature->modelLetter(), 'S');
    EXPECT_EQ(page->objectName(), "config");
}

TEST_F(ConfigFeatureTest, AListingRebuildsTheGridOnceItIsHandled) {
    install();
    feed({"VornLog F v1300", "ad=100ms as=1", "a3=v"});
    // Handling the listing posts one rebuild and does not run it; until then the terminal top
    // stays 0.
    EXPECT_EQ(commands.postedCount(912), 1);
    EXPECT_EQ(host.terminalTop.at(1)(), 0);
    const auto ran = commands.runAll(host);
    // The rebuild posts 1057 through onRebuilt, so running the queue runs both, rebuild first.
    EXPECT_EQ(ran, (std::vector<int>{912, 1057}));
    EXPECT_EQ(host.terminalTop.at(1)(), 57 + kGridHeaderHeight);  // the rows and their header
    EXPECT_EQ(box(2)->text(), "100ms");
    EXPECT_EQ(modelChanges, 1);
    EXPECT_EQ(feature->targetText(), "VornLog F v1300");
    EXPECT_EQ(feature->modelLetter(), 'F');
}

TEST_F(ConfigFeatureTest, TheTickCommitsOnlyTheConfigurationTab) {
    install();
    feed({"ad=100ms"});
    commands.runAll(host);
    box(2)->setText("5s");
    // Tab 2 is not the Configuration tab, so the typed value stays out of the table until tab 1 is
    // passed.
    host.commitEdits[0](2);
    EXPECT_EQ(parameterValue(feature->session.table, "ad"), "100ms");
    host.commitEdits[0](1);
    EXPECT_EQ(parameterValue(feature->session.table, "ad"), "5s");
}

TEST_F(ConfigFeatureTest, ATabChangeCommitsAndRebuilds) {
    install();
    feed({"ad=100ms"});
    commands.runAll(host);
    box(2)->setText("7s");
    // The rebuild after a tab change keeps the typed text and writes it to the table.
    host.tabChanged[0](0);
    EXPECT_EQ(parameterValue(feature->session.table, "ad"), "7s");
    EXPECT_EQ(box(2)->text(), "7s");
}

TEST_F(ConfigFeatureTest, ModelStringsSelectTheModelAtOnce) {
    install();
    host.commands.at(840)("");
    EXPECT_EQ(feature->targetText(), "VornLog E v1404");
    EXPECT_EQ(feature->modelLetter(), 'E');
    EXPECT_EQ(modelChanges, 1);
    host.commands.at(842)("");
    EXPECT_EQ(feature->modelLetter(), 'S');
    EXPECT_EQ(modelChanges, 2);
}

TEST_F(ConfigFeatureTest, SavedTargetAndLanguageAtStartUp) {
    feature = configFeatureCreate(host);
    // The language changes after the install; offerTarget follows it, so the template descriptions
    // come in the new language.
    texts.language = 'f';  // read from the settings after the install
    feature->offerTarget("VornLog E v900");
    EXPECT_EQ(feature->modelLetter(), 'E');
    feature->offerTarget("nonsense");
    EXPECT_EQ(feature->targetText(), "VornLog E v900");
    EXPECT_EQ(tableSnapshot(feature->session.table).records[3].description, "Contr\xf4le de flux");
}

// Compare works on the PC's copy: its result says which copy, loaded when, so that "0 errors" is
// not taken for "the board matches the file".
TEST_F(ConfigFeatureTest, CompareSaysItComparedTheLoadedConfigurationNotTheBoard) {
    install();
    char pattern[] = "/tmp/config_feature_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // A fixed clock makes the "loaded at" time of the message known.
    feature->session.origin.clockText = [] { return std::string("17:50"); };
    feed({"VornLog S v1404", "ad=100ms as=1"});
    commands.runAll(host);
    // Saved without an extension; the file written is saved.txt.
    ASSERT_EQ(configSaveToFile(*feature, dir + "/saved"), 1);
    EXPECT_EQ(configCompareWithFile(*feature, dir + "/saved.txt"), 0);
    const auto messages = out.messages();
    ASSERT_GE(messages.size(), 2u);
    // The compare result comes first, then the line naming which copy was compared.
    EXPECT_EQ(messages[messages.size() - 2], "Compare saved.txt: 0 errors");
    EXPECT_EQ(messages.back(), "compared with the configuration loaded at 17:50, not with the board");

    feature->session.origin.clockText = [] { return std::string("18:05"); };
    // Loading the file makes it the new origin, so the next compare names the later time.
    ASSERT_EQ(configLoadFromFile(*feature, dir + "/saved.txt"), 1);
    EXPECT_EQ(configCompareWithFile(*feature, dir + "/saved.txt"), 0);
    EXPECT_EQ(out.messages().back(), "compared with the configuration loaded at 18:05, not with the board");
    std::filesystem::remove_all(dir);
}

TEST_F(ConfigFeatureTest, FilesFromTheMenusFunctions) {
    install();
    char pattern[] = "/tmp/config_feature_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    feed({"ad=100ms as=1"});
    commands.runAll(host);
    box(2)->setText("2s");  // not yet committed by a tick: saving commits it
    ASSERT_EQ(configSaveToFile(*feature, dir + "/saved"), 1);
    EXPECT_EQ(feature->lastFilePath, dir + "/saved.txt");
    EXPECT_EQ(configCompareWithFile(*feature, dir + "/saved.txt"), 0);

    // The board now reports as=5, against as=1 in the file: one difference.
    feed({"as=5"});
    commands.runAll(host);
    EXPECT_EQ(configCompareWithFile(*feature, dir + "/saved.txt"), 1);
    EXPECT_TRUE(out.contains("Compare: file: as=1 conf: as=5"));

    // Loading discards this typed text; the box then shows the file's value.
    box(2)->setText("typed, then a file was loaded");
    ASSERT_EQ(configLoadFromFile(*feature, dir + "/saved.txt"), 1);
    EXPECT_EQ(parameterValue(feature->session.table, "ad"), "2s");
    EXPECT_EQ(box(2)->text(), "2s");
    EXPECT_EQ(parameterValue(feature->session.table, "as"), "1");
    EXPECT_TRUE(out.contains("Loaded config from saved.txt"));
    std::filesystem::remove_all(dir);
}

TEST_F(ConfigFeatureTest, DownloadRunsOnTheTransferThread) {
    install();
    std::atomic<int> runs{0};
    // The job is replaced by a counter, so nothing goes to the link.
    transfer.jobs[864] = [&] { ++runs; };
    feed({"VornLog F v1300", "ad=100ms as=1"});  // a configuration loaded from the board
    int asked = 0;
    // The one question is answered yes, so the download is queued.
    host.ask = [&](const UserQuestion&) { return ++asked, UserAnswer{true, false}; };
    host.commands.at(864)("");
    // Joining waits for the transfer thread, so the count is final when read.
    transferJoin(transfer);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(asked, 1);
}

}  // namespace
