// The card file download end to end: VornTerm's link and receive thread against vornsim --card
// (skipped when the build has no vornsim).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "core/receiver.h"
#include "core/recording_output.h"
#include "core/sim_child.h"
#include "transfer/board_link_adapter.h"
#include "transfer/card_download.h"
#include "session/board_session.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode; if the file cannot be opened, nothing is copied and the
// result is empty.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets its own session, whose link and receiver back the adapter passed to
// cardDownloadFile, the same pairing card_feature installs.
struct CardDownloadOnSimulator : ::testing::Test {
    fs::path dir;
    SimChild sim;
    RecordingOutput out;
    Catalogue texts;
    // Declaration order matters here: link, rx and adapter bind to members of boardSession, so
    // boardSession must be built before them.
    BoardSession boardSession{PortDescription{}, SessionOptions{out, texts}};
    Link& link = boardSession.link;
    Receiver& rx = boardSession.rx;
    BoardLinkAdapter adapter{link, rx};
    std::atomic<bool> stop{false};

    void SetUp() override {
        if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
        if (!SimChild::offers("--fd-garble")) GTEST_SKIP() << "this vornsim has no fd faults";
        // The process id and the test name keep concurrent runs and different tests out of each
        // other's card folders.
        dir = fs::temp_directory_path() / (std::to_string(::getpid()) + "_card_sim_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers from an earlier run with the same id and name are removed, so the card folder
        // holds only what this test writes.
        fs::remove_all(dir);
        fs::create_directories(dir / "card");
    }
    void TearDown() override {
        // The receiver is stopped before its port is closed and the simulator ended;
        // AcknowledgementFormsAndOneGarbled calls TearDown and SetUp itself for each case.
        receiverStop(rx);
        portClose(link);
        sim.stop();
        // dir stays empty when SetUp skipped the test before setting it.
        if (!dir.empty()) fs::remove_all(dir);
    }
    void connect(std::vector<std::string> faults = {}) {
        std::vector<std::string> args = {"--card", (dir / "card").string(), "--trace-file", (dir / "trace").string(),
                                         "--die-with-parent"};
        args.insert(args.end(), faults.begin(), faults.end());
        ASSERT_TRUE(sim.start(args)) << SimChild::programPath();
        link.comText = sim.device();
        link.baudText = "115200";
        // portOpen reports success as 1; the receiver starts only on an open port.
        ASSERT_EQ(portOpen(link, false), 1);
        receiverStart(rx);
    }
    std::string host(const std::string& bytes) {
        fs::path p = dir / "host.bin";
        // The temporary stream is flushed and closed at the end of this statement, before the path
        // is handed out.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    CardDownload download() {
        CardDownload d;
        d.link = &adapter;
        d.out = &out;
        d.texts = &texts;
        // Opening and closing lines use the receiver's real wait for "Ok"; data lines go through
        // the adapter.
        d.sendLineAwaitOk = [this](std::string_view line) { return sendLineAwaitOk(rx, line); };
        d.setQuiet = [this](bool q) { rx.quiet = q; };
        d.stopRequest = &stop;
        return d;
    }
    // The lines the board received (from its trace, read after it ended).
    std::vector<std::string> boardReceived() {
        // The simulator is stopped first so that its trace file is complete before it is read.
        sim.stop();
        std::string bytes;
        std::istringstream trace(readAll(dir / "trace"));
        for (std::string line; std::getline(trace, line);) {
            auto at = line.find("rx: ");
            // Each "rx: " entry holds received bytes, with a line end written as the two
            // characters backslash and n; all entries are joined before splitting.
            if (at != std::string::npos) bytes += line.substr(at + 4);
        }
        std::vector<std::string> lines;
        std::string current;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Splits on that two-character pair; ++i skips the 'n', and any bytes after the last
            // line end are dropped.
            if (bytes.compare(i, 2, "\\n") == 0) {
                lines.push_back(current);
                current.clear();
                ++i;
            } else {
                current += bytes[i];
            }
        }
        return lines;
    }
};

TEST_F(CardDownloadOnSimulator, HelloIsOneLine) {
    connect();
    CardDownload d = download();
    CardDownloadResult r = cardDownloadFile(d, host("Hello"), "hello.txt");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(readAll(dir / "card" / "hello.txt"), "Hello");
    // 48 65 6C 6C 6F are the bytes of Hello, and 72+101+108+108+111 = 500 = 0x1F4, so the piece
    // ends with the low byte F4 while the close carries 5 bytes and the full sum 500.
    EXPECT_EQ(boardReceived(), (std::vector<std::string>{"fd hello.txt", "fd +48656C6C6FF4", "fd !5 500"}));
}

TEST_F(CardDownloadOnSimulator, EmptyFileOpensAndCloses) {
    connect();
    CardDownload d = download();
    EXPECT_TRUE(cardDownloadFile(d, host(""), "empty.txt").ok);
    EXPECT_TRUE(fs::exists(dir / "card" / "empty.txt"));
    // An empty file gives no data line, only the open and the close.
    EXPECT_EQ(boardReceived(), (std::vector<std::string>{"fd empty.txt", "fd !0 0"}));
}

TEST_F(CardDownloadOnSimulator, TwentyEightBytesAreTwoLines) {
    connect();
    std::string bytes;
    for (int i = 0; i < 28; ++i) bytes += static_cast<char>(i * 9);
    CardDownload d = download();
    EXPECT_TRUE(cardDownloadFile(d, host(bytes), "b28.bin").ok);
    EXPECT_EQ(readAll(dir / "card" / "b28.bin"), bytes);
    std::vector<std::string> lines = boardReceived();
    ASSERT_EQ(lines.size(), 4u);
    // 27 bytes make "fd +" (4 characters), 54 hex digits and 2 checksum digits, so 60 characters;
    // the leftover 28th byte makes 4 + 2 + 2 = 8.
    EXPECT_EQ(lines[1].size(), 4u + 2 * 27 + 2);
    EXPECT_EQ(lines[2].size(), 4u + 2 * 1 + 2);
}

// Both acknowledgement forms, and one garbled acknowledgement (the line is sent again), give an
// exact card file of several pieces.
TEST_F(CardDownloadOnSimulator, AcknowledgementFormsAndOneGarbled) {
    struct Case {
        std::vector<std::string> faults;
        int retries;
    };
    const Case cases[] = {{{"--fd-ack", "OK"}, 0}, {{"--fd-ack", "ok"}, 0}, {{"--fd-garble", "3"}, 1}};
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>((i * 37) ^ (i >> 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults[0] + " " + c.faults[1]);
        // TEST_F runs SetUp and TearDown only once, so they are called here by hand to give each
        // case a fresh simulator and card folder.
        TearDown();
        SetUp();
        connect(c.faults);
        CardDownload d = download();
        CardDownloadResult r = cardDownloadFile(d, host(bytes), "data.bin");
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.retries, c.retries);
        EXPECT_EQ(readAll(dir / "card" / "data.bin"), bytes);
        // The retry count also reaches the output as a "Download: N retries" line, which appears
        // exactly as often as the case expects.
        EXPECT_EQ(out.count("Download: 1 retries"), c.retries);
        out.clear();
    }
}

TEST_F(CardDownloadOnSimulator, SilentBoardAfterOkIsAFailure) {
    connect({"--fd-silent"});
    CardDownload d = download();
    d.ackTimeoutMs = 30;  // silence is silence: short waits keep the test quick
    CardDownloadResult r = cardDownloadFile(d, host(std::string(27 * 20, 'x')), "silent.txt");
    EXPECT_FALSE(r.ok);
    // Each given-up piece adds 3 for every failed attempt and takes 1 when the next piece starts,
    // so the counter nears 100 after twelve pieces and the thirteenth piece's failures reach it.
    EXPECT_EQ(r.piecesGivenUp, 12);
    EXPECT_EQ(out.count("Error no reply (100/27)"), 1);
    EXPECT_EQ(out.count("Error: the card file was not written"), 1);
    // No close was sent, so no card file exists.
    EXPECT_FALSE(fs::exists(dir / "card" / "silent.txt"));
    // After a failure the receive side is back in its normal state: receiving enabled and quiet
    // cleared.
    EXPECT_TRUE(rx.receiveEnable.load());
    EXPECT_FALSE(rx.quiet.load());
}

TEST_F(CardDownloadOnSimulator, RefusedNamesAndMissingFileSendNothing) {
    connect();
    CardDownload d = download();
    const std::string file = host("Hello");
    for (const std::string& name : {std::string(), std::string("a;z"), std::string("+41"), std::string("!0 0"),
                                    std::string("../x"), std::string("a\nb"), std::string(65, 'a')})
        EXPECT_FALSE(cardDownloadFile(d, file, name).sent) << name;
    const std::string missing = (dir / "missing.bin").string();
    // A good card name with a missing host file still fails, and the open error names that path.
    EXPECT_FALSE(cardDownloadFile(d, missing, "ok.txt").ok);
    EXPECT_EQ(out.count("Error open " + missing), 1);
    // Across all eight calls, the trace shows nothing reached the board.
    EXPECT_TRUE(boardReceived().empty());
}

}  // namespace
