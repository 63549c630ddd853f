// The feature install: what it registers on the host, the receiver and the transfer thread.
#include "app/line_order.h"
#include "transfer/transfer_feature.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include "transfer/test_qt_app.h"

#include "core/term_context.h"
#include "transfer/fake_transfer_link.h"
#include "transfer/feature_host_rig.h"
#include "transfer/samba_feature.h"
#include "transfer/transfer_thread.h"

namespace {

TEST(TransferFeature, InstallRegistersCommandsPageConsumersAndJob) {
    FeatureHostRig rig;
    auto& [out, texts, session, link, rx, transfer, ctx, host] = rig;
    FixedBoardModel board('E');
    TransferFeature feature(ctx, board);
    SambaFeature samba;
    feature.install(host);
    samba.install(host);
    for (int id : {703, 705, 706, 708, 851, 852, 853}) EXPECT_TRUE(host.commands.count(id)) << id;
    EXPECT_TRUE(transfer.jobs.count(703));
    EXPECT_TRUE(receiverHasHandler(rx, line_order::kUpload));
    EXPECT_TRUE(receiverHasHandler(rx, line_order::kBootBanner));
    ASSERT_TRUE(host.terminalTop.count(4));
    EXPECT_EQ(host.terminalTop[4](), 100000);

    // No recent image yet: the entries start nothing.
    host.commands[705]("");
    host.commands[706]("");
    EXPECT_FALSE(transfer.running.load());

    // Stop with nothing running sends nothing (the port is closed: a write would complain).
    host.commands[708]("");
    EXPECT_TRUE(out.lines.empty()) << out.all();
    EXPECT_TRUE(transfer.stopRequest.load());

    ASSERT_TRUE(host.pages.count(4));
    QWidget* page = host.pages[4](nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), "upload");
    delete page;

    // Every firmware download, however it ended (here: no image chosen), ends with the hooks that
    // reset the factory test, on the GUI thread.
    int ended = 0;
    host.firmwareDownloadEnded.push_back([&] { ++ended; });
    transfer.jobs[703]();
    EXPECT_EQ(ended, 0);  // posted, not called from the transfer's thread
    QApplication::processEvents();
    EXPECT_EQ(ended, 1);
}

}  // namespace
