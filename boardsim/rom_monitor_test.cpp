// The model S board's ROM monitor, driven byte by byte through the board: "dl", "samba", the
// auto-baud, word reads and writes, XMODEM, running the PC side's flash applet, the reset.
#include "board.h"

#include "platform/crc16_xmodem.h"
#include "test_support.h"
#include "transfer/flash_applet.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorn::boardsim {
namespace {

// The monitor sends this prompt after the auto-baud and after each command. The tests compare
// whole output strings, so these three bytes end most expectations.
const std::string kPrompt = "\n\r>";
const std::string kAckByte(1, kAck);

// One XMODEM-CRC block: SOH, then the block number and its complement (block 1 gives 1 and 254).
// Next come the data, padded with zero bytes to kXmodemBlockData, and the CRC-16, high byte first.
// Even a short argument such as "a" yields a full block.
std::string xmodemBlock(std::uint8_t number, std::string data) {
    data.resize(kXmodemBlockData, '\0');
    std::uint16_t crc = crc16Xmodem(data);
    std::string b{kSoh, static_cast<char>(number), static_cast<char>(255 - number)};
    b += data;
    b += static_cast<char>(crc >> 8);
    b += static_cast<char>(crc & 0xFF);
    return b;
}

// The flash applet's bytes, copied into a string so that upload can cut them into blocks.
std::string applet() { return std::string(reinterpret_cast<const char*>(flashAppletBytes()), flashAppletSize()); }

// Byte i is seed + 3*i, truncated to a char, so each seed gives a different page (seed 1 starts 1,
// 4, 7).
std::string pageData(unsigned seed) {
    std::string data(kFlashPageSize, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(seed + i * 3);
    return data;
}

// Each test owns one Board. start() reinitialises it, so one test can run several monitor sessions
// in turn.
struct Monitor : ::testing::Test {
    Board board;

    // A model S board with its monitor started and synchronised.
    void start(const std::function<void(MonitorOptions&)>& faults = {}) {
        BoardOptions options;
        options.model = Model::S;
        // The callback may change only the monitor options, and it runs before initBoard reads
        // them.
        if (faults) faults(options.monitor);
        initBoard(board, options);
        // "dl" enters the boot loader. Its reply is drained and dropped so that the empty check
        // after "samba" sees only what samba produced.
        boardReceive(board, "dl\n");
        boardDrain(board);
        boardReceive(board, "samba\n");
        EXPECT_EQ(boardDrain(board), "");
        ASSERT_TRUE(board.inMonitor);
        // The auto-baud bytes are answered with the prompt alone, with no echo in front.
        ASSERT_EQ(send("\x80\x80#"), kPrompt);
    }

    // Returns everything the board produced for these bytes, so each expectation covers exactly
    // one exchange.
    std::string send(const std::string& bytes) {
        boardReceive(board, bytes);
        return boardDrain(board);
    }

    // The command, its echo (when on) and what follows.
    std::string command(const std::string& text) { return send(text); }

    // "S" and the blocks of `data`; returns every byte the monitor answered.
    std::string upload(std::uint32_t address, const std::string& data) {
        char cmd[32];
        // "S", eight lowercase hex digits and ",#" make 11 characters, well inside the buffer.
        std::snprintf(cmd, sizeof cmd, "S%08x,#", address);
        std::string out = send(cmd);
        // Block numbers start at 1. Being uint8_t, they would wrap after 255 blocks.
        std::uint8_t n = 1;
        for (std::size_t at = 0; at < data.size(); at += kXmodemBlockData, ++n)
            out += send(xmodemBlock(n, data.substr(at, kXmodemBlockData)));
        // The ACK of EOT and the prompt that follows both end up in the returned string.
        return out + send(std::string(1, kEot));
    }

    std::string writePage(std::uint32_t index, const std::string& data) {
        char w[40];
        // Writes the page index to 0x00201500 and 1 to 0x002013FC, then uploads the page data to
        // kFlashAppletPageData. "G00201600#" runs the applet, and the applet's acknowledgement,
        // when sent, comes in that command's output.
        std::snprintf(w, sizeof w, "W00201500,%08x#", index);
        std::string out = send("W002013FC,00000001#") + send(w);
        out += upload(kFlashAppletPageData, data);
        return out + send("G00201600#");
    }

    std::string flashPage(std::uint32_t index) {
        // Bytes index*kFlashPageSize up to (index+1)*kFlashPageSize of the board's flash, for
        // comparison with what writePage sent.
        return std::string(board.flash.bytes.begin() + index * kFlashPageSize,
                           board.flash.bytes.begin() + (index + 1) * kFlashPageSize);
    }
};

TEST_F(Monitor, WaitsForTheAutoBaudBeforeAnswering) {
    BoardOptions options;
    // Driven by hand rather than through start(), so that the unsynchronised state can be probed.
    initBoard(board, options);
    send("dl\n");
    send("samba\n");
    EXPECT_EQ(send("w00200000,4#"), "") << "not synchronised yet";
    EXPECT_EQ(send("\x80#"), "") << "one 0x80 is not enough";
    EXPECT_EQ(send("\x80\x80#"), kPrompt);
    // After synchronising: the echo, then "\n\r0x" and eight hex digits, then the prompt.
    EXPECT_EQ(send("w00200000,4#"), "w00200000,4#\n\r0x00000000" + kPrompt);
}

TEST_F(Monitor, OnlyModelSHandsOverToTheMonitor) {
    BoardOptions options;
    options.model = Model::F;
    initBoard(board, options);
    send("dl\n");
    send("samba\n");
    EXPECT_FALSE(board.inMonitor);
}

TEST_F(Monitor, WritesAndReadsWordsWithAndWithoutEcho) {
    // start() runs on each pass, so the second pass works on a freshly initialised board.
    for (bool echo : {true, false}) {
        SCOPED_TRACE(echo);
        start([echo](MonitorOptions& m) { m.echo = echo; });
        auto echoed = [echo](const std::string& c) { return echo ? c : std::string(); };
        EXPECT_EQ(command("W00200010,CAFEF00D#"), echoed("W00200010,CAFEF00D#") + kPrompt);
        EXPECT_EQ(command("w00200010,4#"), echoed("w00200010,4#") + "\n\r0xCAFEF00D" + kPrompt);
        // A byte read at the same address gives 0x0D, the low byte of 0xCAFEF00D, so the word is
        // stored low byte first.
        EXPECT_EQ(command("o00200010,1#"), echoed("o00200010,1#") + "\n\r0x0D" + kPrompt);
        EXPECT_EQ(command("WFFFFFF60,00450100#"), echoed("WFFFFFF60,00450100#") + kPrompt);
        EXPECT_EQ(command("wFFFFFF60,4#"), echoed("wFFFFFF60,4#") + "\n\r0x00450100" + kPrompt);
        EXPECT_EQ(command("wFFFFFF68,4#"), echoed("wFFFFFF68,4#") + "\n\r0x00000001" + kPrompt) << "flash ready";
        EXPECT_EQ(command("x12#"), echoed("x12#") + kPrompt) << "unknown commands only prompt";
    }
}

TEST_F(Monitor, ReceivesByXmodemAndRefusesABadCrc) {
    start();
    std::string out = send("S00200400,#");
    EXPECT_EQ(out, "S00200400,#C");
    std::string first(128, 'a'), second(128, 'b');
    EXPECT_EQ(send(xmodemBlock(1, first)), kAckByte);
    std::string bad = xmodemBlock(2, second);
    // Byte 100 is data byte 97, after the three header bytes, so flipping it breaks the CRC. The
    // block is then resent with the same number.
    bad[100] ^= 0x40;
    EXPECT_EQ(send(bad), std::string(1, kNak));
    EXPECT_EQ(send(xmodemBlock(2, second)), kAckByte);
    EXPECT_EQ(send(std::string(1, kEot)), kAckByte + kPrompt) << "the prompt follows the transfer";
    // The second block lands 0x80 bytes after the first, and each reads back four copies of its
    // letter ('a' is 0x61, 'b' is 0x62).
    EXPECT_EQ(command("w00200400,4#"), "w00200400,4#\n\r0x61616161" + kPrompt);
    EXPECT_EQ(command("w00200480,4#"), "w00200480,4#\n\r0x62626262" + kPrompt);
}

TEST_F(Monitor, InvitesEverySecondAndGivesUpWithThePrompt) {
    start();
    // With the clock at 5000 ms, the first 'C' goes out with the echo, and the next wake is one
    // second later.
    board.monoMs = 5000;
    EXPECT_EQ(send("S00200000,#"), "S00200000,#C");
    EXPECT_EQ(boardNextWakeMs(board), 6000);
    std::string later;
    // Ten ticks, one a second from 6000 to 15000 ms. They bring the remaining kXmodemMaxInvites -
    // 1 invitations, then the prompt, after which nothing is scheduled (-1).
    for (std::int64_t t = 6000; t <= 15000; t += 1000) {
        boardTick(board, t);
        later += boardDrain(board);
    }
    EXPECT_EQ(later, std::string(kXmodemMaxInvites - 1, 'C') + kPrompt);
    EXPECT_EQ(boardNextWakeMs(board), -1);
}

TEST_F(Monitor, RunsTheAppletThatWritesAPage) {
    start([](MonitorOptions& m) { m.lockBits = true; });
    std::string out = upload(kFlashAppletAddress, applet());
    // The echo and one 'C', then one ACK per applet block, then the ACK of EOT and the prompt.
    EXPECT_EQ(out, "S00201600,#C" + std::string(9, kAck) + kAckByte + kPrompt) << "nine blocks";
    for (std::uint32_t p = 0; p < 3; ++p) {
        std::string data = pageData(p);
        out = writePage(p, data);
        // The last 14 bytes: the 10-byte echo "G00201600#", the applet's ACK (0x06) and the 3-byte
        // prompt.
        EXPECT_EQ(out.substr(out.size() - 14), "G00201600#\x06" + kPrompt) << "acknowledged, then the prompt";
        EXPECT_EQ(flashPage(p), data) << p;
    }
    // One flash controller command per page, in page order. The three values differ only where the
    // page index enters.
    EXPECT_EQ(board.monitor.controller.commands, (std::vector<std::uint32_t>{0x5A000001, 0x5A000101, 0x5A000201}));
    EXPECT_EQ(flashImage(board).size(), 3 * kFlashPageSize);
    EXPECT_EQ(command("wFFFFFF68,4#"), "wFFFFFF68,4#\n\r0xFFFF0001" + kPrompt) << "lock bits show as letters";
}

TEST_F(Monitor, ResetBootsTheApplicationOnlyWithNvmBit2) {
    start();
    // Without the boot bit the processor restarts into its monitor: silent until the auto-baud.
    std::vector<OutChunk> out;
    // Read as chunks instead of through send, because the test must check each chunk's kind as
    // well as its bytes.
    boardReceive(board, "WFFFFFD00,A500000D#");
    out = testing::chunks(board);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].data, "WFFFFFD00,A500000D#");
    EXPECT_EQ(out[1].kind, OutChunk::Kind::LoaderLeft) << "the flash is saved";
    EXPECT_TRUE(board.inMonitor);
    EXPECT_EQ(send("w00200000,4#"), "");
    EXPECT_EQ(send("\x80\x80#"), kPrompt);

    EXPECT_EQ(command("WFFFFFF64,5A00020B#"), "WFFFFFF64,5A00020B#" + kPrompt);
    EXPECT_EQ(command("wFFFFFF68,4#"), "wFFFFFF68,4#\n\r0x00000401" + kPrompt) << "NVM bit 2 in the status";
    // With the bit set, the same reset gives the echo and then the application's identity line,
    // instead of a silent restart.
    EXPECT_EQ(send("WFFFFFD00,A500000D#"), "WFFFFFD00,A500000D#VornLog S v1404\r\n");
    EXPECT_FALSE(board.inMonitor);
    EXPECT_EQ(testing::ask(board, "conf\n").front(), "VornLog S v1404") << "the application runs";

    // A store without the key resets nothing.
    send("dl\n");
    send("samba\n");
    send("\x80\x80#");
    EXPECT_EQ(send("WFFFFFD00,0000000D#"), "WFFFFFD00,0000000D#" + kPrompt);
    EXPECT_TRUE(board.inMonitor);
    EXPECT_EQ(board.monitor.controller.nvmBits, 4u) << "the NVM bits survive";
}

TEST_F(Monitor, FaultOptions) {
    // NAK of the N-th block since start: the applet's nine blocks, then the first page block.
    start([](MonitorOptions& m) { m.nakBlock = 10; });
    upload(kFlashAppletAddress, applet());
    send("S00201400,#");
    // The NAK'd block is not stored, and the same block sent again is acknowledged.
    EXPECT_EQ(send(xmodemBlock(1, std::string(128, 'x'))), std::string(1, kNak));
    EXPECT_EQ(send(xmodemBlock(1, std::string(128, 'x'))), kAckByte) << "once";

    start([](MonitorOptions& m) { m.noInvite = true; });
    EXPECT_EQ(send("S00200000,#"), "S00200000,#") << "no C";
    EXPECT_EQ(send(xmodemBlock(1, "a")), kAckByte) << "blocks are still taken";

    start([](MonitorOptions& m) { m.flashBusyReads = 2; });
    EXPECT_EQ(command("wFFFFFF68,4#"), "wFFFFFF68,4#\n\r0x00000001" + kPrompt) << "ready before any command";
    command("WFFFFFF64,5A00020B#");
    // After the flash command, the first two status reads show 0x400 without the low bit, and the
    // third is ready again.
    EXPECT_EQ(command("wFFFFFF68,4#"), "wFFFFFF68,4#\n\r0x00000400" + kPrompt);
    EXPECT_EQ(command("wFFFFFF68,4#"), "wFFFFFF68,4#\n\r0x00000400" + kPrompt);
    EXPECT_EQ(command("wFFFFFF68,4#"), "wFFFFFF68,4#\n\r0x00000401" + kPrompt);

    // The applet's acknowledgement of the second page is lost; the page is still written.
    start([](MonitorOptions& m) { m.noAckRun = 2; });
    upload(kFlashAppletAddress, applet());
    std::string out = writePage(0, pageData(0));
    EXPECT_EQ(out.substr(out.size() - 14), "G00201600#\x06" + kPrompt);
    out = writePage(1, pageData(1));
    // 13 bytes: the echo, then the prompt, with no ACK between them.
    EXPECT_EQ(out.substr(out.size() - 13), "G00201600#" + kPrompt);
    EXPECT_EQ(flashPage(1), pageData(1));
    out = writePage(2, pageData(2));
    EXPECT_EQ(out.substr(out.size() - 14), "G00201600#\x06" + kPrompt);

    // Silence after the first page: the processor hangs.
    start([](MonitorOptions& m) { m.silentAfterRuns = 1; });
    upload(kFlashAppletAddress, applet());
    out = writePage(0, pageData(0));
    EXPECT_EQ(out.substr(out.size() - 14), "G00201600#\x06" + kPrompt);
    // Neither a command nor the auto-baud is answered. Only a new start() brings the monitor back.
    EXPECT_EQ(send("w00200000,4#"), "");
    EXPECT_EQ(send("\x80\x80#"), "");
}

TEST_F(Monitor, CodeThatNeverReturnsHangsTheProcessor) {
    // A small instruction budget, so that the branch-to-self ends the run quickly. After the run's
    // echo, nothing more comes.
    start([](MonitorOptions& m) { m.budget = 100000; });
    command("W00200000,EAFFFFFE#");  // b .
    EXPECT_EQ(send("G00200000#"), "G00200000#");
    EXPECT_EQ(send("w00200000,4#"), "") << "silent like a hung processor";
    // A fresh board with default options, leaving the hung one behind.
    start();
    command("W00200000,E7F000F0#");  // an undefined instruction
    EXPECT_EQ(send("G00200000#"), "G00200000#");
    EXPECT_EQ(send("w00200000,4#"), "");
}

}  // namespace
}  // namespace vorn::boardsim
