// The ROM-monitor download end to end: VornTerm's link and receive thread against vornsim's model S
// board, whose monitor runs our flash applet on an emulated ARM core (skipped when the build has no
// vornsim or its vornsim has no ROM monitor).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "core/receiver.h"
#include "core/recording_output.h"
#include "core/sim_child.h"
#include "transfer/board_link_adapter.h"
#include "transfer/firmware_download.h"
#include "transfer/samba_download.h"
#include "app/line_order.h"
#include "session/board_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Polls every 20 ms. It returns false only once the deadline has passed with pred still false.
template <class Pred> bool waitFor(Pred pred, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string pattern(std::size_t n, unsigned seed = 3) {
    std::string s(n, '\0');
    // The i / 256 term shifts each 256-byte page, so pages differ. With seed 3, byte 0 is 21 and
    // byte 256 is 22, because 256 * 31 is a multiple of 256.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 7 + i / 256) & 0xFF);
    return s;
}

// The link of the test, recording each counted write as the download made it.
class RecordingLink : public TransferLink {
public:
    // Forwards every call to inner and records both kinds of write, one entry per call.
    explicit RecordingLink(TransferLink& inner) : inner_(inner) {}
    std::vector<std::string> writes;

    int write(const char* data, std::size_t length) override {
        writes.emplace_back(data, length);
        return inner_.write(data, length);
    }
    int writeText(std::string_view text) override {
        writes.emplace_back(text);
        return inner_.writeText(text);
    }
    int readByte(int timeoutMs) override { return inner_.readByte(timeoutMs); }
    void pushBack(unsigned char byte) override { inner_.pushBack(byte); }
    int setBaud(int baud) override { return inner_.setBaud(baud); }
    int baud() const override { return inner_.baud(); }
    bool isOpen() const override { return inner_.isOpen(); }
    bool isNetwork() const override { return inner_.isNetwork(); }
    void sendCommand(std::string_view text) override { inner_.sendCommand(text); }
    bool takeLink() override { return inner_.takeLink(); }
    void giveLink() override { inner_.giveLink(); }

    // Matches whole writes only, so a command counts only if it went out in a single call.
    bool sent(const std::string& text) const { return std::find(writes.begin(), writes.end(), text) != writes.end(); }
    // The XMODEM blocks of each transfer to address, in order.
    std::vector<int> blocksTo(const std::string& start) const {
        // For each write equal to start, counts the following 133-byte writes that begin with SOH,
        // up to the next EOT write. Each matching start write gives one entry, in order.
        std::vector<int> counts;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            if (writes[i] != start) continue;
            int blocks = 0;
            for (std::size_t j = i + 1; j < writes.size() && writes[j] != "\x04"; ++j)
                if (writes[j].size() == 133 && writes[j][0] == '\x01') ++blocks;
            counts.push_back(blocks);
        }
        return counts;
    }

private:
    TransferLink& inner_;
};

struct SambaOnSimulator : ::testing::Test {
    fs::path dir;
    fs::path flash;
    SimChild sim;
    RecordingOutput out;
    Catalogue texts;
    // Members initialise in declaration order, so boardSession must come before the link and rx
    // references, and adapter must come before recorded, which wraps it.
    BoardSession boardSession{PortDescription{}, SessionOptions{out, texts}};
    Link& link = boardSession.link;
    Receiver& rx = boardSession.rx;
    BoardLinkAdapter adapter{link, rx};
    RecordingLink recorded{adapter};
    DownloadMode mode;
    LocalBoardIdentity board;
    std::mutex linesMutex;
    std::vector<std::string> lines;

    void SetUp() override {
        if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
        if (!SimChild::offers("--monitor-no-echo")) GTEST_SKIP() << "this vornsim has no ROM monitor";
        // The process id and the test name keep parallel runs and separate tests from sharing
        // files.
        dir = fs::temp_directory_path() / (std::to_string(::getpid()) + "_samba_sim_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        flash = dir / "flash.bin";
        // Lines arrive from the receive thread, so they are stored under linesMutex.
        rx.subscribeLines(
            line_order::kConfiguration,
            [this](const std::string& l) {
                std::lock_guard lock(linesMutex);
                lines.push_back(l);
            },
            LineDelivery::NotDuringFileUpload);
    }
    void TearDown() override {
        // The receiver stops before the port closes, and the simulator stops last.
        receiverStop(rx);
        portClose(link);
        sim.stop();
        if (!dir.empty()) fs::remove_all(dir);
    }

    void connect(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--model", "S", "--flash-out", flash.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // An ASSERT here returns only from connect, so the test body goes on after a failed start.
        ASSERT_TRUE(sim.start(args)) << SimChild::programPath();
        link.comText = sim.device();
        link.baudText = "115200";
        ASSERT_EQ(portOpen(link, false), 1);
        receiverStart(rx);
        // The board identity's version string is the line the application prints once it runs.
        board.set('S', "VornLog S v1404");
    }
    // The simulator writes its flash (up to the highest page written) when it ends.
    std::string flashAfterExit() {
        sim.stop();
        // The flash file appears only after the simulator has ended, so the read waits for it.
        if (!waitFor([&] { return fs::exists(flash); })) return {};
        return readAll(flash);
    }
    bool sawLine(const std::string& text) {
        std::lock_guard lock(linesMutex);
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    std::string write(const std::string& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
        return (dir / name).string();
    }
    std::string messages() {
        std::string s;
        for (const std::string& m : out.messages()) s += m + "\n";
        return s;
    }
    bool messageHas(const std::string& text) {
        for (const std::string& m : out.messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    SambaDownload samba() {
        SambaDownload d;
        d.link = &recorded;
        d.out = &out;
        d.texts = &texts;
        d.unitMs = 300;  // waits stay generous on a loaded machine
        return d;
    }
    // The firmware download of path with the ROM-monitor hook in place.
    int download(const std::string& path, bool romMonitorMode = false) {
        FirmwareDownload d;
        d.link = &recorded;
        d.out = &out;
        d.texts = &texts;
        d.mode = &mode;
        d.board = &board;
        d.romMonitorMode = romMonitorMode;
        SambaDownload s = samba();
        // s lives until downloadImage returns, which covers every use of the hook.
        d.romMonitor = [&s](const std::string& p) { return sambaDownloadFile(s, p); };
        return downloadImage(d, path);
    }
    void expectBootBitUntouched() {
        // Neither of these two word writes may have been sent, and the application's version line
        // must not appear within 500 ms.
        EXPECT_FALSE(recorded.sent("WFFFFFF64,5A00020B#"));
        EXPECT_FALSE(recorded.sent("WFFFFFD00,A500000D#"));
        EXPECT_FALSE(waitFor([&] { return sawLine("VornLog S v1404"); }, 500));
    }
};

class SambaEchoOnSimulator : public SambaOnSimulator, public ::testing::WithParamInterface<bool> {};

TEST_P(SambaEchoOnSimulator, ThousandByteImageIsFlashedAndBooted) {
    // A true parameter runs the monitor with echo; false adds --monitor-no-echo.
    connect(GetParam() ? std::vector<std::string>{} : std::vector<std::string>{"--monitor-no-echo"});
    const std::string image = pattern(1000);
    EXPECT_EQ(download(write("app.binb", image)), 1) << messages();
    // 1000 bytes round up to 4 pages of 256, which is 1024 bytes.
    EXPECT_TRUE(messageHas("1024(0x400) bytes, 4 pages written")) << messages();
    // Exactly one transfer of nine blocks goes to this address.
    EXPECT_EQ(recorded.blocksTo("S00201600,#"), std::vector<int>{9});
    // Four page transfers go to this address, each of 256 bytes in two 128-byte blocks.
    EXPECT_EQ(recorded.blocksTo("S00201400,#"), (std::vector<int>{2, 2, 2, 2}));
    // The boot-from-flash bit was set: after the reset the board runs its application.
    EXPECT_TRUE(waitFor([&] { return sawLine("VornLog S v1404"); }, 10000)) << messages();
    EXPECT_TRUE(rx.receiveEnable.load());
    // The 24 zero bytes are the padding from 1000 up to 1024.
    EXPECT_EQ(flashAfterExit(), image + std::string(24, '\0'));
}

INSTANTIATE_TEST_SUITE_P(EchoOnAndOff, SambaEchoOnSimulator, ::testing::Bool());

TEST_F(SambaOnSimulator, NakedBlockStopsWithoutTouchingTheBootBit) {
    connect({"--monitor-nak-block", "12"});  // page 1's first block
    EXPECT_EQ(download(write("app.binb", pattern(1000))), 0);
    EXPECT_TRUE(messageHas("unexpected response 0x15/")) << messages();
    // The NAK at page 1 leaves only page 0, which is 256 bytes, written.
    EXPECT_TRUE(messageHas("Download failed: 256(0x100) bytes, 1/4 pages written")) << messages();
    expectBootBitUntouched();
}

TEST_F(SambaOnSimulator, MissingAppletAcknowledgementStopsBeforeTheBootBit) {
    connect({"--monitor-no-ack", "3"});  // the third run: page 2
    const std::string image = pattern(1000);
    EXPECT_EQ(download(write("app.binb", image)), 0);
    EXPECT_TRUE(messageHas("did not acknowledge page 2")) << messages();
    EXPECT_TRUE(messageHas("2/4 pages written")) << messages();
    expectBootBitUntouched();
    // Pages 0 and 1, the first 512 bytes, reached the flash before the missing ACK.
    EXPECT_EQ(flashAfterExit().substr(0, 512), image.substr(0, 512));
}

TEST_F(SambaOnSimulator, FlashStatusWithLockBitsCountsAsReady) {
    connect({"--monitor-lock-bits"});
    EXPECT_EQ(download(write("app.binb", pattern(600))), 1) << messages();
    EXPECT_TRUE(waitFor([&] { return sawLine("VornLog S v1404"); }, 10000)) << messages();
}

TEST_F(SambaOnSimulator, FlashThatStaysBusyFails) {
    connect({"--monitor-busy", "20"});
    // The download must fail with the not-ready message and must not reach the reset that boots
    // the application.
    EXPECT_EQ(download(write("app.binb", pattern(600))), 0);
    EXPECT_TRUE(messageHas("flash did not become ready")) << messages();
    EXPECT_FALSE(waitFor([&] { return sawLine("VornLog S v1404"); }, 500));
}

TEST_F(SambaOnSimulator, BinImageInMonitorModeGoesThroughTheMonitorUnchecked) {
    connect();
    const std::string image = pattern(2000, 11);  // no board's check value
    EXPECT_EQ(download(write("app.bin", image), true), 1) << messages();
    EXPECT_FALSE(messageHas("Error: File is not for this board")) << messages();
    EXPECT_TRUE(recorded.sent("S00201600,#"));
    EXPECT_TRUE(waitFor([&] { return sawLine("VornLog S v1404"); }, 10000)) << messages();
    // 2000 bytes fill 8 pages of 256, which is 2048 bytes, and the last 48 of them are zeros.
    EXPECT_EQ(flashAfterExit().substr(0, 2048), image + std::string(48, '\0'));
}

TEST_F(SambaOnSimulator, EmptyAndOversizeImagesAreRefusedWithNothingSent) {
    connect();
    EXPECT_EQ(download(write("empty.binb", "")), 0);
    EXPECT_TRUE(messageHas("image is empty")) << messages();
    // 262145 bytes is one byte more than 262144.
    EXPECT_EQ(download(write("big.binb", pattern(262145))), 0);
    EXPECT_TRUE(messageHas("larger than the flash")) << messages();
    // recorded is shared by both downloads, so an empty list shows that neither refused image sent
    // a single byte.
    EXPECT_TRUE(recorded.writes.empty());
    // The board still runs its application.
    sendCommand(rx, "conf");
    EXPECT_TRUE(waitFor([&] { return sawLine("VornLog S v1404"); }, 5000));
}

}  // namespace
