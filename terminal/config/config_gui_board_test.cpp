// Offscreen, against the simulated board: the grid shows what "Load from board" brought, and an
// edited value reaches the board through "Download to board".
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "config/config_feature.h"
#include "config/config_grid_page.h"
#include "config/config_gui_test_support.h"
#include "config/config_sim_support.h"
#include "config/config_test_support.h"
#include "transfer/transfer_thread.h"

namespace {

TEST(ConfigGridOnBoard, LoadEditDownload) {
    if (vornsimPath().empty()) GTEST_SKIP() << "vornsim is not built";
    testApplication();
    MessageRecorder out;
    Catalogue texts;
    SimulatedBoard board(out, texts, {"--model", "S"});
    ASSERT_TRUE(board.started());
    QueuedCommands commands;
    TransferThread transfer;
    TermContext ctx;
    ctx.out = &out;
    ctx.texts = &texts;
    ctx.link = &board.link;
    ctx.rx = &board.rx;
    ctx.commands = &commands;
    ctx.transfer = &transfer;
    TermFeatureHost host;
    host.ctx = &ctx;
    auto feature = configFeatureCreate(host);
    board.startReceiver();   // with the consumer the install set

    QWidget window;
    window.resize(700, 500);
    QWidget* page = host.pages.at(1)(&window);
    page->setGeometry(10, 30, 680, 400);
    window.show();
    auto* grid = static_cast<ConfigGridPage*>(page);
    ParameterTable& table = feature->session.table;

    auto load = [&] {
        const auto before = identityGenerationOf(table);
        host.commands.at(860)("");
        ASSERT_TRUE(waitForListing(table, before));
        commands.runAll(host);
    };
    load();
    int present = 0;
    for (const auto& record : tableSnapshot(table).records) present += record.present ? 1 : 0;
    EXPECT_EQ(grid->rowCount(), present);
    EXPECT_EQ(host.terminalTop.at(1)(), 19 * present);
    const int row = grid->rowOf("ad");
    ASSERT_GE(row, 0);
    QLineEdit* value = grid->box(4 * row + 2);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text().toStdString(), parameterValue(table, "ad").value());
    EXPECT_EQ(grid->box(4 * row + 3)->text(), "Data sample rate");

    value->selectAll();
    QTest::keyClicks(value, "42s");
    host.commands.at(864)("");   // commits the edit, then downloads on the transfer thread
    transferJoin(transfer);
    EXPECT_FALSE(out.contains("expected:"));
    EXPECT_FALSE(out.contains("Error no reply"));

    setParameterValue(table, "ad", "stale");
    load();
    EXPECT_EQ(parameterValue(table, "ad"), "42s");
    EXPECT_EQ(grid->box(4 * grid->rowOf("ad") + 2)->text(), "42s");
}

}  // namespace
