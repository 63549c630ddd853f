// Offscreen, against the simulated board: the grid shows what "Load from board" brought, and an
// edited value reaches the board through "Download to board".
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include "config/config_feature.h"
#include "config/config_grid_page.h"
#include "config/macro_page.h"
#include "config/config_gui_test_support.h"
#include "config/config_sim_support.h"
#include "config/config_test_support.h"
#include "transfer/transfer_thread.h"

namespace {

TEST(ConfigGridOnBoard, LoadEditDownload) {
    // An empty simulator path skips the test instead of failing it.
    if (vornsimPath().empty()) GTEST_SKIP() << "vornsim is not built";
    testApplication();
    MessageRecorder out;
    Catalogue texts;
    SimulatedBoard board(out, texts, {"--model", "S"});
    ASSERT_TRUE(board.started());
    QueuedCommands commands;
    TermContext ctx = board.session.context(&commands);
    TermFeatureHost host;
    host.ctx = &ctx;
    host.ask = [](const UserQuestion&) { return UserAnswer{true, false}; };  // Download: Yes
    auto feature = configFeatureCreate(host);
    board.startReceiver();  // with the consumer the install set

    QWidget window;
    window.resize(700, 500);
    // Index 1 of host.pages builds the grid page; index 3 below builds the Macros page.
    QWidget* page = host.pages.at(1)(&window);
    page->setGeometry(10, 30, 680, 400);
    window.show();
    auto* grid = static_cast<ConfigGridPage*>(page);
    ParameterTable& table = feature->session.table;

    auto load = [&] {
        // The listing counts as arrived once the table's identity generation moves past the value
        // read before the command; queued commands are then run on this thread.
        const auto before = identityGenerationOf(table);
        host.commands.at(860)("");
        ASSERT_TRUE(waitForListing(table, before));
        commands.runAll(host);
    };
    load();
    int present = 0;
    for (const auto& record : tableSnapshot(table).records) present += record.present ? 1 : 0;
    EXPECT_EQ(grid->rowCount(), present);
    // The grid's terminalTop is 19 pixels for each present row plus the header.
    EXPECT_EQ(host.terminalTop.at(1)(), 19 * present + kGridHeaderHeight);  // the rows and their header
    const int row = grid->rowOf("ad");
    ASSERT_GE(row, 0);
    QLineEdit* value = grid->box(4 * row + 2);
    ASSERT_NE(value, nullptr);
    // The value box shows the table's value byte for byte.
    EXPECT_EQ(value->text().toStdString(), parameterValue(table, "ad").value());
    EXPECT_EQ(grid->box(4 * row + 3)->text(), "Data sample rate");

    value->selectAll();
    // keyClicks types as a user would, so the edit lives only in the box until something commits
    // it.
    QTest::keyClicks(value, "42s");
    host.commands.at(864)("");  // commits the edit, then downloads on the transfer thread
    // Joining the transfer thread makes the output checks below see the whole download.
    transferJoin(board.session.transfer);
    EXPECT_FALSE(out.contains("expected:"));
    EXPECT_FALSE(out.contains("Error no reply"));

    // The table's ad is overwritten locally before reloading, so "42s" afterwards can only have
    // come from the board.
    setParameterValue(table, "ad", "stale");
    load();
    EXPECT_EQ(parameterValue(table, "ad"), "42s");
    EXPECT_EQ(grid->box(4 * grid->rowOf("ad") + 2)->text(), "42s");
}

// The Macros tab against the board: the listing's macros are shown, Apply on an emptied macro
// sends "m1=-" and the board clears it; a macro typed in the form reaches the board.
TEST(MacrosOnBoard, ApplyClearsAndSets) {
    if (vornsimPath().empty()) GTEST_SKIP() << "vornsim is not built";
    testApplication();
    MessageRecorder out;
    Catalogue texts;
    SimulatedBoard board(out, texts, {"--model", "S", "--strict"});
    ASSERT_TRUE(board.started());
    QueuedCommands commands;
    TermContext ctx = board.session.context(&commands);
    ctx.transfer = nullptr;  // no transfer thread here
    TermFeatureHost host;
    host.ctx = &ctx;
    auto feature = configFeatureCreate(host);
    board.startReceiver();
    QWidget window;
    window.resize(700, 400);
    auto* page = static_cast<MacroPage*>(host.pages.at(3)(&window));
    page->setGeometry(0, 25, 700, 360);
    window.show();
    ParameterTable& table = feature->session.table;
    auto load = [&] {
        const auto before = identityGenerationOf(table);
        host.commands.at(860)("");
        ASSERT_TRUE(waitForListing(table, before));
        commands.runAll(host);
    };
    auto tick = [&] {
        // Runs every commit hook with 3, the same index the Macros page was built from.
        for (auto& commit : host.commitEdits) commit(3);
    };
    load();
    page->selectMacro(1);
    auto* commandBox = page->findChild<QLineEdit*>(QStringLiteral("id750"));
    // The command box shows only the command part of the stored value "0,1h,ad=1s;wt 5".
    EXPECT_EQ(commandBox->text().toStdString(), "ad=1s;wt 5");  // "0,1h,ad=1s;wt 5"
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("id742"))->currentText(), "1");
    tick();
    // The commit hooks write the form back into m1 unchanged.
    EXPECT_EQ(parameterValue(table, "m1"), "0,1h,ad=1s;wt 5");

    page->findChild<QRadioButton*>(QStringLiteral("id710"))->click();
    EXPECT_EQ(page->apply(), 1);
    // The recorded output shows that Apply sent "m1=-".
    EXPECT_TRUE(out.contains("m1=-"));
    page->selectMacro(4);
    page->findChild<QRadioButton*>(QStringLiteral("id715"))->click();
    page->findChild<QComboBox*>(QStringLiteral("id716"))->setCurrentIndex(3);
    commandBox->setText("ld=0");
    // Macro 4 is set from the form, with the fourth entry of id716 and the command ld=0, and Apply
    // sends it.
    EXPECT_EQ(page->apply(), 1);

    load();
    EXPECT_EQ(parameterValue(table, "m1"), "");
    // After reloading, m1 is cleared and m4 is stored by the board as "onStop,ld=0".
    EXPECT_EQ(parameterValue(table, "m4"), "onStop,ld=0");
    EXPECT_FALSE(out.contains("Error"));
}

}  // namespace
