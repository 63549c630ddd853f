// The memory-card download's dialog and its start: refused names keep the dialog open, the card
// name is proposed from the host file, a start while a transfer runs says so.
#include "transfer/card_feature.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <condition_variable>

#include "core/term_context.h"
#include "transfer/card_download_dialog.h"
#include "transfer/fake_transfer_link.h"
#include "transfer/feature_host_rig.h"
#include "transfer/test_qt_app.h"
#include "transfer/transfer_thread.h"

namespace {

TEST(CardDownloadDialog, RefusedNameKeepsItOpenAndProposesNames) {
    testQtApp();
    Catalogue texts;
    CardDownloadDialog dialog(nullptr, texts, "/old/path.bin", "old.bin");
    EXPECT_EQ(dialog.windowTitle(), "Download File to memory card");
    EXPECT_EQ(dialog.hostPath(), "/old/path.bin");
    EXPECT_EQ(dialog.cardName(), "old.bin");

    dialog.cardEdit()->setText("a;z");
    dialog.startButton()->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.noteLabel()->text().startsWith("Error: card file name refused"));

    dialog.setChosenHostPath("/home/u/measure/run 7.cfg");
    EXPECT_EQ(dialog.hostPath(), "/home/u/measure/run 7.cfg");
    EXPECT_EQ(dialog.cardName(), "run 7.cfg");
    dialog.startButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(CardFeature, InstallsAndRefusesASecondTransfer) {
    FeatureHostRig rig;
    auto& [out, texts, session, link, rx, transfer, ctx, host] = rig;
    CardFeature card;
    card.install(host);
    EXPECT_TRUE(host.commands.count(702));
    ASSERT_TRUE(transfer.jobs.count(702));

    // Another transfer holds the thread: the start says so and starts nothing.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    transfer.jobs[703] = [&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
    };
    ASSERT_EQ(transferStart(transfer, 703), 1);
    EXPECT_EQ(cardDownloadStart(card, "/x/a.bin", "a.bin"), 0);
    EXPECT_TRUE(out.has("A transfer is running")) << out.all();
    EXPECT_FALSE(out.has("load /x/a.bin")) << out.all();
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    transferJoin(transfer);
}

}  // namespace
