// Transfer job 702 end to end: started as the dialog starts it, on the transfer thread, against
// vornsim --card (skipped when the build has no vornsim).
#include "transfer/card_feature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>

#include "core/receiver.h"
#include "core/recording_output.h"
#include "core/sim_child.h"
#include "core/term_context.h"
#include "transfer/test_qt_app.h"
#include "transfer/transfer_thread.h"
#include "session/board_session.h"

namespace {

namespace fs = std::filesystem;

// Runs a memory-card download end to end against the simulator child process. It writes a
// 3000-byte host file into a per-process temp folder, starts the simulator with a card folder
// there, opens a board session on the simulator's serial device, and installs CardFeature on a
// host whose progress callback records every text. cardDownloadStart stands in for the dialog.
// Once the transfer thread has been joined, the test checks the "load" echo, the completion line,
// the card file's bytes, and the first and last progress texts.
TEST(CardFeatureOnSimulator, JobWritesTheCardFileAndShowsProgress) {
    if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
    testQtApp();
    const fs::path dir = fs::temp_directory_path() / (std::to_string(::getpid()) + "_card_feature_sim");
    fs::remove_all(dir);
    fs::create_directories(dir / "card");
    std::string bytes;
    // Casting i * 7 to char wraps modulo 256, and 7 is odd, so the file holds every byte value,
    // zero and CR/LF included.
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7);
    std::ofstream(dir / "host.bin", std::ios::binary) << bytes;

    SimChild sim;
    ASSERT_TRUE(sim.start({"--card", (dir / "card").string(), "--die-with-parent"}));
    RecordingOutput out;
    Catalogue texts;
    BoardSession boardSession(PortDescription::serial(sim.device(), 115200), SessionOptions{out, texts});
    ASSERT_EQ(boardSession.open(), 1);
    boardSession.start();
    TransferThread& transfer = boardSession.transfer;
    TermContext ctx = boardSession.context();
    TermFeatureHost host;
    host.ctx = &ctx;
    // The progress callback runs on the transfer thread, so pushes into the vector and the later
    // reads both go through this mutex.
    std::mutex m;
    std::vector<std::string> progress;
    host.progressText = [&](const std::string& t) {
        std::lock_guard lock(m);
        progress.push_back(t);
    };
    CardFeature card;
    card.install(host);

    std::string hostPath = (dir / "host.bin").string();
    ASSERT_EQ(cardDownloadStart(card, hostPath, "copy.bin"), 1);
    // Waits for the job to finish, so the output lines and the card file are complete before they
    // are checked.
    transferJoin(transfer);
    EXPECT_EQ(out.count("load " + hostPath + " to copy.bin"), 1);
    EXPECT_EQ(out.count("Card file written: 3000 bytes"), 1);
    std::ifstream in(dir / "card" / "copy.bin", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), bytes);
    {
        std::lock_guard lock(m);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front(), "0");
        // rfind at position 0 is a prefix test: the last text must start with "3000 100%", and the
        // rate after it varies from run to run.
        EXPECT_EQ(progress.back().rfind("3000 100%", 0), 0u) << progress.back();
    }
    boardSession.stop();
    sim.stop();
    fs::remove_all(dir);
}

}  // namespace
