// The compile tab end to end: a make file whose rules build a model E image with chipmake (over
// avr-gcc) and stamp it with sealbin; Run with "Download after compile" ends in the firmware download
// into vornsim's flash (skipped when the build has no vornsim, chipmake or sealbin, or no avr-gcc).
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "core/receiver.h"
#include "core/recording_output.h"
#include "core/settings.h"
#include "core/sim_child.h"
#include "core/term_context.h"
#include "transfer/compile_page.h"
#include "transfer/firmware_image.h"
#include "transfer/test_qt_app.h"
#include "transfer/compile_feature.h"
#include "transfer/transfer_feature.h"
#include "transfer/transfer_thread.h"
#include "session/board_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads the whole file as raw bytes, so the flash image compares byte for byte.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// This needs the two build tools, the simulator, avr-gcc and make. Any one that is missing skips
// the test instead of failing it.
TEST(CompileOnSimulator, BuildThenDownloadReachesTheFlash) {
#if !defined(CHIPMAKE_PATH) || !defined(SEALBIN_PATH)
    GTEST_SKIP() << "chipmake or sealbin is not built";
#else
    if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
    if (!fs::exists("/usr/bin/avr-gcc") || !fs::exists("/usr/bin/make")) GTEST_SKIP() << "no avr-gcc or make";
    testQtApp();
    // The folder name holds the process id, and any leftover from an earlier run with the same id
    // is removed first.
    const fs::path dir = fs::temp_directory_path() / (std::to_string(::getpid()) + "_compile_sim");
    fs::remove_all(dir);
    fs::create_directories(dir / "fw");
    std::ofstream(dir / "fw" / "main.c") << "#include <avr/io.h>\nvolatile unsigned char ticks = 3;\n"
                                            "int main(void) { DDRB = 0xFF; for (;;) PORTB = ticks++; }\n";
    // Three chained rules: compile main.c, link it into app.hex, then stamp that into app_e.hex.
    // The tools come in as the make variables set in CompileCmd.
    std::ofstream(dir / "fw" / "board.mak") << "all: app_e.hex\n"
                                               "app_e.hex: app.hex\n"
                                               "\t$(SEALBIN) app.hex app_e.hex 3E00 ABCD\n"
                                               "app.hex: main.o\n"
                                               "\t$(CHIPMAKE) -mmcu=atmega32 -o app main.o\n"
                                               "main.o: main.c\n"
                                               "\t$(CHIPMAKE) -c -g -Os main.c\n";
    const fs::path flash = dir / "flash.bin";

    SimChild sim;
    // The simulated model E board writes its flash to flash.bin, and it ends together with this
    // process.
    ASSERT_TRUE(sim.start({"--model", "E", "--flash-out", flash.string(), "--die-with-parent"}));
    RecordingOutput out;
    Catalogue texts;
    BoardSession boardSession(PortDescription::serial(sim.device(), 9600), SessionOptions{out, texts});
    ASSERT_EQ(boardSession.open(), 1);
    boardSession.start();
    TransferThread& transfer = boardSession.transfer;
    Settings settings = settingsMake();
    settingSet(settings, "CompileDir", (dir / "fw").string());
    // The command ends in "-f old.mak" so that choosing board.mak below has a last word to
    // replace. CompileBin names the stamped image the download sends.
    settingSet(settings, "CompileCmd",
               std::string("make CHIPMAKE=") + CHIPMAKE_PATH + " SEALBIN=" + SEALBIN_PATH + " -f old.mak");
    settingSet(settings, "CompileBin", (dir / "fw" / "app_e.hex").string());
    TermContext ctx = boardSession.context();
    ctx.settings = &settings;
    TermFeatureHost host;
    host.ctx = &ctx;
    FixedBoardModel board('E');
    std::vector<std::string> progress;
    host.progressText = [&](const std::string& t) { progress.push_back(t); };
    TransferFeature firmware(ctx, board);
    CompileFeature compile(firmware);
    firmware.install(host);
    compile.install(host);
    // Page factory 5 exists only after both features are installed, and the compile feature
    // downloads through the transfer feature.
    ASSERT_TRUE(host.pages.count(5));
    auto* page = static_cast<CompilePage*>(host.pages[5](nullptr));
    ASSERT_NE(page, nullptr);
    page->chooseMakeFilePath((dir / "fw" / "board.mak").string());  // "-f old.mak" becomes "-f board.mak"
    page->autoBox()->setChecked(true);
    page->run();
    // Up to 6000 ticks of 10 ms, about a minute, for the compile to finish.
    for (int i = 0; i < 6000 && page->building(); ++i) {
        page->tick();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(page->building());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), "Exit= 0") << page->outputPane()->toPlainText().toStdString();
    // The download is posted to the page, then runs on the transfer thread.
    for (int i = 0; i < 500 && !transfer.running.load() && !fs::exists(flash); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
    transferJoin(transfer);
    // transferJoin returns when the download job ends, and the simulator may write flash.bin after
    // that, so the test waits for the file separately.
    for (int i = 0; i < 1000 && !fs::exists(flash); ++i) std::this_thread::sleep_for(10ms);

    std::ifstream hex(dir / "fw" / "app_e.hex");
    HexImage image;
    readHexImage(hex, image);
    // The stamped image must hold exactly 31744 bytes, and the flash must equal these bytes.
    ASSERT_EQ(image.byteCount, 31744);
    const std::string expected(reinterpret_cast<const char*>(image.buffer.data()),
                               static_cast<std::size_t>(image.byteCount));
    EXPECT_EQ(readAll(flash), expected);
    // The write summary has to appear exactly once in the session output.
    EXPECT_EQ(out.count("31744(0x7c00) bytes, 248 pages written"), 1);

    // The raw page from the factory is deleted here, and the session stops before the simulator
    // does.
    delete page;
    boardSession.stop();
    sim.stop();
    fs::remove_all(dir);
#endif
}

}  // namespace
