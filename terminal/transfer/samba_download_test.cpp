// The ROM-monitor download against an in-memory monitor: the flash status answer,
// and whole downloads with echo on and off and with the faults a monitor or applet can show.
#include "transfer/samba_download.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "transfer/fake_samba_monitor.h"
#include "transfer/fake_transfer_link.h"
#include "transfer/flash_applet.h"
#include "transfer/samba_monitor.h"

namespace {

namespace fs = std::filesystem;

// The cases set the rule: ready needs "0x" followed by hex digits whose value has bit 0 set, in
// either case. Text such as an echo may come before the "0x".
TEST(FlashStatus, ReadyOnlyWithPrefixDigitsAndBitZero) {
    struct Case {
        const char* answer;
        bool ready;
    };
    const Case cases[] = {
        {"0x00000001", true},  {"wFFFFFF68,4#0x00000001", true},
        {"0xFFFF0001", true},  // lock bits set: letters in the upper half
        {"0xffff0003", true},  {"0x0000000F", true},
        {"0x00000000", false}, {"0xFFFF0000", false},
        {"00000001", false},  // no "0x": not ready, never a read past the match
        {"x1", false},         {"0x", false},
        {"0x>", false},        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(flashStatusReady(c.answer), c.ready) << c.answer;
}

// Byte i is i*7 plus the page number i/256, so each page differs and a page written to the wrong
// index shows in the flash comparison. For example, i = 257 gives (1799 + 1) & 0xFF = 8.
std::vector<unsigned char> patternImage(std::size_t n) {
    std::vector<unsigned char> image(n);
    for (std::size_t i = 0; i < n; ++i) image[i] = static_cast<unsigned char>((i * 7 + i / 256) & 0xFF);
    return image;
}

// One FakeSambaMonitor serves as both the link and the board. Tests that need a clean board make a
// fresh one and point d.link at it, while out and the progress list stay shared.
class SambaDownloadTest : public ::testing::Test {
protected:
    FakeSambaMonitor board;
    MessageRecorder out;
    Catalogue texts;
    std::atomic<bool> stop{false};
    SambaDownload d;
    std::vector<std::string> progress;

    void SetUp() override {
        d.link = &board;
        d.out = &out;
        d.texts = &texts;
        d.stopRequest = &stop;
        // The no-op sleep makes the 200 and 800 ms waits of the hand-over cost nothing.
        d.sleepMs = [](int) {};
        // Progress texts are kept in order, so tests can check the first ("init done") and the
        // last.
        d.progress = [this](const std::string& text) { progress.push_back(text); };
    }

    // The flash from page 0 on, as long as the image rounded up to whole pages.
    std::vector<unsigned char> flashPages(std::size_t pages) const {
        // This expects board.flash to hold at least pages*256 bytes.
        return {board.flash.begin(), board.flash.begin() + static_cast<long>(pages * 256)};
    }
    static std::vector<unsigned char> padded(std::vector<unsigned char> image) {
        // Pads to whole 256-byte pages with zeros, as the download pads the last page: 1000 bytes
        // become 1024.
        image.resize((image.size() + 255) / 256 * 256, 0);
        return image;
    }
    // These are the three signs that the boot step never ran: gpnvm is still 0, there was no
    // reset, and the boot-bit command never appears in the written text.
    void expectBootBitUntouched() const {
        EXPECT_EQ(board.gpnvm, 0u);
        EXPECT_FALSE(board.reset);
        EXPECT_EQ(board.written.find("WFFFFFF64,5A00020B#"), std::string::npos);
    }
};

// The bool parameter is the board's echo setting.
class SambaDownloadEcho : public SambaDownloadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SambaDownloadEcho, ThousandBytesGoOutAsFourPagesOfTwoBlocks) {
    board.echo = GetParam();
    const std::vector<unsigned char> image = patternImage(1000);
    ASSERT_EQ(sambaDownloadImage(d, image), 1) << out.all();

    EXPECT_EQ(board.firmwareLines, (std::vector<std::string>{"#", "dl", "samba"}));  // "#" ends the baud detection
    EXPECT_EQ(board.pagesWritten, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(flashPages(4), padded(image));
    // 4 is bit 2, the boot-from-flash bit that the boot command sets.
    EXPECT_EQ(board.gpnvm, 4u);
    EXPECT_TRUE(board.reset);
    ASSERT_EQ(board.transfers.size(), 5u);
    EXPECT_EQ(board.transfers[0].address, 0x00201600u);
    // The block counts fit 128-byte blocks: 1104 bytes need 8 full blocks plus one of 80, which is
    // 9, and a 256-byte page needs 2.
    EXPECT_EQ(board.transfers[0].blocks, 9);  // 1104 bytes
    const std::vector<unsigned char> applet(flashAppletBytes(), flashAppletBytes() + flashAppletSize());
    EXPECT_EQ(board.ram(0x00201600, kFlashAppletSize), applet);
    for (std::size_t i = 1; i < board.transfers.size(); ++i) {
        EXPECT_EQ(board.transfers[i].address, 0x00201400u);
        EXPECT_EQ(board.transfers[i].blocks, 2);
    }
    EXPECT_TRUE(out.has("1024(0x400) bytes, 4 pages written")) << out.all();
    EXPECT_TRUE(out.has("1000 [0x3e8] bytes crc= 0x")) << out.all();
    EXPECT_EQ(progress.front(), "init done");
    // Progress counts whole pages, so the last text is 4 × 256 = "1024".
    EXPECT_EQ(progress.back(), "1024");
    // Every prompt and echo was read by the exchange it ended: after the reset only the identity
    // line is left, a line of its own for the receive thread.
    std::string rest;
    for (int c : board.incoming) rest += static_cast<char>(c);
    EXPECT_EQ(rest, "VornLog S v1404\r\n");
}

INSTANTIATE_TEST_SUITE_P(EchoOnAndOff, SambaDownloadEcho, ::testing::Bool());

TEST_F(SambaDownloadTest, TrailingBytesStartAZeroPaddedLastPage) {
    // These sizes sit on and around page boundaries. 1025 needs 5 pages, 1 and 256 need one page
    // each, and 257 needs 2.
    for (std::size_t size : {1025u, 1026u, 1027u, 1u, 256u, 257u}) {
        FakeSambaMonitor fresh;
        d.link = &fresh;
        const std::vector<unsigned char> image = patternImage(size);
        ASSERT_EQ(sambaDownloadImage(d, image), 1) << size << "\n" << out.all();
        const std::size_t pages = (size + 255) / 256;
        EXPECT_EQ(fresh.pagesWritten.size(), pages) << size;
        EXPECT_EQ(std::vector<unsigned char>(fresh.flash.begin(), fresh.flash.begin() + static_cast<long>(pages * 256)),
                  padded(image))
            << size;
        EXPECT_EQ(fresh.gpnvm, 4u);
    }
}

TEST_F(SambaDownloadTest, NakedBlockFailsAndLeavesTheBootBit) {
    // Each block number is rejected on a fresh board. The download must fail with the response
    // message and leave the boot bit clear, whichever transfer the block belongs to.
    for (int block : {1, 9, 10, 14}) {  // applet's first and last block, page 0's first, page 2's second
        FakeSambaMonitor fresh;
        fresh.nakBlock = block;
        d.link = &fresh;
        out.lines.clear();
        EXPECT_EQ(sambaDownloadImage(d, patternImage(1000)), 0) << block;
        EXPECT_TRUE(out.has("unexpected response 0x15/")) << out.all();
        EXPECT_TRUE(out.has("Download failed")) << out.all();
        EXPECT_EQ(fresh.gpnvm, 0u);
        EXPECT_FALSE(fresh.reset);
    }
}

TEST_F(SambaDownloadTest, MissingAppletAcknowledgementStopsBeforeTheBootBit) {
    board.noAckPage = 2;
    EXPECT_EQ(sambaDownloadImage(d, patternImage(1000)), 0);
    EXPECT_TRUE(out.has("did not acknowledge page 2")) << out.all();
    // The failure line comes from sambaDownloadImage's "%s: %ld(0x%lx) %s, %d/%d %s": two
    // acknowledged pages are 512 bytes out of 4 pages.
    EXPECT_TRUE(out.has("Download failed: 512(0x200) bytes, 2/4 pages written")) << out.all();
    EXPECT_FALSE(out.has(", 4 pages written"));
    EXPECT_EQ(board.pagesWritten, (std::vector<int>{0, 1}));
    EXPECT_EQ(flashPages(2), padded(patternImage(512)));
    expectBootBitUntouched();
}

TEST_F(SambaDownloadTest, FlashStatusDecidesReadiness) {
    struct Case {
        int busyReads;
        std::uint32_t busy, ready;
        bool withoutPrefix;
        bool ok;
    };
    // A 300-byte image is 2 pages. Readiness is only polled after the page loop, so both pages are
    // written in every case. 19 busy answers then a ready one succeed, but 20 busy answers fail.
    const Case cases[] = {
        {0, 0, 0xFFFF0001, false, true},             // letters with bit 0 set
        {19, 0xFFFF0000, 0xFFFF0001, false, true},   // ready at the 20th answer
        {20, 0xFFFF0000, 0xFFFF0001, false, false},  // 20 answers without bit 0
        {0, 0, 0x00000001, true, false},             // no "0x": never ready
    };
    for (const Case& c : cases) {
        FakeSambaMonitor fresh;
        fresh.busyReads = c.busyReads;
        fresh.busyStatus = c.busy;
        fresh.readyStatus = c.ready;
        fresh.statusWithoutPrefix = c.withoutPrefix;
        d.link = &fresh;
        out.lines.clear();
        EXPECT_EQ(sambaDownloadImage(d, patternImage(300)), c.ok ? 1 : 0) << c.busyReads << " " << out.all();
        EXPECT_EQ(fresh.pagesWritten.size(), 2u);
        EXPECT_EQ(fresh.reset, c.ok);
        if (!c.ok) {
            // Each failing case ends after exactly 20 status reads, on the first readiness poll.
            EXPECT_EQ(fresh.statusReads, 20);
            EXPECT_TRUE(out.has("flash did not become ready")) << out.all();
            EXPECT_EQ(fresh.gpnvm, 0u);
        }
    }
}

// The refusal comes before the link is taken, so nothing is written and taken stays false.
TEST_F(SambaDownloadTest, EmptyAndOversizeImagesAreRefusedWithNothingSent) {
    struct Case {
        std::size_t size;
        const char* message;
    };
    // 262145 is one byte more than the 262144 the flash takes.
    const Case cases[] = {{0, "image is empty"}, {262145, "larger than the flash"}, {300000, "larger than the flash"}};
    for (const Case& c : cases) {
        FakeSambaMonitor fresh;
        d.link = &fresh;
        out.lines.clear();
        EXPECT_EQ(sambaDownloadImage(d, std::vector<unsigned char>(c.size, 0x55)), 0);
        EXPECT_TRUE(out.has(c.message)) << out.all();
        EXPECT_EQ(fresh.written, "");
        EXPECT_FALSE(fresh.taken);
    }
}

TEST_F(SambaDownloadTest, FullFlashImageUsesEveryPageIndex) {
    const std::vector<unsigned char> image = patternImage(262144);
    ASSERT_EQ(sambaDownloadImage(d, image), 1) << out.all();
    EXPECT_EQ(board.pagesWritten.size(), 1024u);
    EXPECT_EQ(board.pagesWritten.back(), 1023);
    EXPECT_EQ(board.flash, image);
    // The last page index, 1023, goes out as "000003ff".
    EXPECT_TRUE(board.written.find("W00201500,000003ff#") != std::string::npos);
}

TEST_F(SambaDownloadTest, SilentOrRefusingMonitorFails) {
    struct Case {
        const char* name;
        int silentAfter;
        bool neverC;
        const char* message;
        std::size_t pages;
    };
    // "silent after two pages" expects the "not in download mode" message. "no C" expects 0xff,
    // the value hunt gives time-outs, so no page is written.
    const Case cases[] = {
        {"silent after two pages", 2, false, "not in download mode", 2},
        {"no C", -1, true, "unexpected response 0xff/", 0},
    };
    for (const Case& c : cases) {
        FakeSambaMonitor fresh;
        fresh.silentAfterPages = c.silentAfter;
        fresh.neverC = c.neverC;
        d.link = &fresh;
        out.lines.clear();
        EXPECT_EQ(sambaDownloadImage(d, patternImage(1000)), 0) << c.name;
        EXPECT_TRUE(out.has(c.message)) << c.name << "\n" << out.all();
        EXPECT_EQ(fresh.pagesWritten.size(), c.pages) << c.name;
        EXPECT_EQ(fresh.gpnvm, 0u);
        EXPECT_FALSE(fresh.reset);
    }
}

TEST_F(SambaDownloadTest, StopRequestEndsBetweenPages) {
    d.progress = [this](const std::string& text) {
        // "512" is reported after the second page, so setting stop there ends the download with 2
        // of 4 pages written.
        if (text == "512") stop = true;
    };
    EXPECT_EQ(sambaDownloadImage(d, patternImage(1000)), 0);
    EXPECT_TRUE(out.has("Download stopped: 512(0x200) bytes, 2/4 pages written")) << out.all();
    expectBootBitUntouched();
}

TEST_F(SambaDownloadTest, ReadsTheImageFile) {
    // The directory name includes the process id so concurrent test runs don't share files.
    const fs::path dir = fs::temp_directory_path() / (std::to_string(::getpid()) + "_samba_file");
    fs::create_directories(dir);
    const std::vector<unsigned char> image = patternImage(700);
    {
        std::ofstream f(dir / "fw.binb", std::ios::binary);
        f.write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));
    }
    // 700 bytes make 3 pages, the last one zero-padded.
    EXPECT_EQ(sambaDownloadFile(d, (dir / "fw.binb").string()), 1) << out.all();
    EXPECT_EQ(flashPages(3), padded(image));
    // A missing file returns 0, and the message names the path.
    EXPECT_EQ(sambaDownloadFile(d, (dir / "missing.binb").string()), 0);
    EXPECT_TRUE(out.has("missing.binb"));
    fs::remove_all(dir);
}

// The monitor's operations alone, on a line that brings exactly what a test queues.
TEST(SambaMonitorOps, HuntCountsWrongBytesButNotLineEnds) {
    FakeTransferLink link;
    MessageRecorder out;
    Catalogue texts;
    SambaMonitor m(link, out, texts);
    // Line ends before the 'C' are not counted, so hunt returns 0.
    link.feed("\r\n\r\nC");
    EXPECT_EQ(m.hunt('C', 1), 0);
    link.feed("xyC");
    // With two wrong bytes before the 'C' and a limit of 2, hunt returns 'x', the first of them.
    EXPECT_EQ(m.hunt('C', 2), 'x');
    link.incoming.clear();
    link.feed(std::string(3, '\0'));
    // Three zero bytes with a limit of 3 give -1. With nothing left queued, the time-outs count as
    // 0xFF, so the next hunt returns 0xFF.
    EXPECT_EQ(m.hunt('C', 3), -1);
    EXPECT_EQ(m.hunt(0x06, 3), 0xFF);  // time-outs read as 0xFF
}

TEST(SambaMonitorOps, CommandSkipsEchoAndReadsToItsOwnPrompt) {
    for (bool echo : {false, true}) {
        FakeTransferLink link;
        MessageRecorder out;
        Catalogue texts;
        SambaMonitor m(link, out, texts);
        // The answer of "w" with or without its echo, then the next command's answer.
        link.feed(std::string(echo ? "wFFFFFF68,4#" : "") + "\n\r0x00000001\n\r>");
        std::string answer;
        EXPECT_TRUE(m.command("wFFFFFF68,4#", &answer));
        EXPECT_EQ(answer, "0x00000001");
        EXPECT_TRUE(link.incoming.empty());
    }
}

}  // namespace

namespace {

TEST(SambaMonitorOps, LastBlockIsFilledWithZerosNeverWithWhatFollowsTheData) {
    FakeSambaMonitor board;
    MessageRecorder out;
    Catalogue texts;
    SambaMonitor m(board, out, texts);
    // "samba\n" is sent first, as the download does after "dl".
    m.send("samba\n");
    // 200 bytes to send, followed in memory by bytes that must not go out.
    std::vector<unsigned char> memory(256, 0xAA);
    for (int i = 0; i < 200; ++i) memory[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    ASSERT_TRUE(m.xmodemSend(memory.data(), 200, 0x00201400)) << out.all();
    ASSERT_EQ(board.transfers.size(), 1u);
    EXPECT_EQ(board.transfers[0].blocks, 2);
    std::vector<unsigned char> expected(256, 0);
    std::copy(memory.begin(), memory.begin() + 200, expected.begin());
    EXPECT_EQ(board.ram(0x00201400, 256), expected);
    // An empty queue means the prompt that follows the transfer was read.
    EXPECT_TRUE(board.incoming.empty());  // the prompt after the transfer was read
}

}  // namespace
