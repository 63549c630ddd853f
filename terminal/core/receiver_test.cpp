// The receive thread: line handling, handler order, reply wait and the hand-over of the link to a
// transfer. Bytes come from a pseudo-terminal whose master plays the board.
#include "core/receiver.h"
#include "core/recording_output.h"
#include "platform/pty_pair.h"

#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using Messages = std::vector<std::string>;

// Collects the lines a handler receives on the receive thread; the mutex lets the test thread read
// them while that thread adds more.
struct Lines {
    void add(const std::string& l) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(l);
    }
    std::vector<std::string> get() {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    // Polls every 5 ms, so the default 5000 ms allows 1000 checks; returns as soon as at least n
    // lines are there.
    bool waitFor(std::size_t n, int timeoutMs = 5000) {
        for (int i = 0; i < timeoutMs / 5; ++i) {
            if (get().size() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Receiver and link without a port: bytes are fed by hand.
struct LineHandling : ::testing::Test {
    // Subscribed at order 700 with NotDuringFileUpload, so lines stop arriving here while
    // rx.capturing is set.
    void SetUp() override {
        rx.subscribeLines(
            700, [this](const std::string& l) { lines.add(l); }, LineDelivery::NotDuringFileUpload);
    }
    // Calls receiverHandleByte directly on the test thread, so every completed line has reached
    // the handlers before feed returns.
    void feed(std::string_view bytes) {
        for (char c : bytes) receiverHandleByte(rx, static_cast<unsigned char>(c));
    }
    RecordingOutput out;
    Catalogue texts;
    Link link{out, texts};
    Receiver rx{link, out, texts};
    Lines lines;
};

TEST_F(LineHandling, LineEndsAndBounds) {
    struct Case {
        std::string bytes;
        Messages lines;
    };
    // A CR is dropped wherever it appears and only LF completes a line, even an empty one; bytes
    // past kLineMax (998) are dropped, but the line still completes at its LF.
    const Case cases[] = {
        {"conf\r\n", {"conf"}},
        {"rn=1\n", {"rn=1"}},
        {"a\rb\n", {"ab"}},  // a lone CR never completes a line
        {"one\ntwo\r\n\n", {"one", "two", ""}},
        {"no end yet", {}},
        {std::string(1500, 'x') + "\n", {std::string(998, 'x')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20));
        // Both are cleared per case because a case without a line end leaves its bytes in rx.line.
        lines.lines.clear();
        rx.line.clear();
        feed(c.bytes);
        EXPECT_EQ(lines.get(), c.lines);
    }
}

TEST_F(LineHandling, HandlersInOrderLogFirstAndCaptureHoldsTheHeldHandlers) {
    // Registered out of order: the order values decide, equal values keep registration order.
    Messages order;
    const auto held = LineDelivery::NotDuringFileUpload;
    // Orders 100, 200, 300, 300, 500, 600 and 700 run in that sequence; of the two at 300, data
    // was registered first and so runs before factory.
    rx.subscribeLines(
        700,
        [&](const std::string& l) {
            // completeLine writes the line to the log with its '<' mark and newline before it
            // offers the line to any handler.
            EXPECT_EQ(out.log().back(), "<x\n");  // logged before any handler sees it
            order.push_back("config " + l);
        },
        held);
    rx.subscribeLines(
        500, [&](const std::string& l) { order.push_back("modem " + l); }, LineDelivery::Always);
    rx.subscribeLines(
        600, [&](const std::string& l) { order.push_back("banner " + l); }, held);
    rx.subscribeLines(
        300, [&](const std::string& l) { order.push_back("data " + l); }, LineDelivery::Always);
    rx.subscribeLines(
        100, [&](const std::string& l) { order.push_back("upload " + l); }, LineDelivery::Always);
    rx.subscribeLines(
        300, [&](const std::string& l) { order.push_back("factory " + l); }, LineDelivery::Always);
    rx.subscribeLines(
        200, [&](const std::string& l) { order.push_back("channel " + l); }, LineDelivery::Always);
    feed("x\n");
    EXPECT_EQ(order, (Messages{"upload x", "channel x", "data x", "factory x", "modem x", "banner x", "config x"}));
    EXPECT_EQ(out.echoed(), "x\n");

    order.clear();
    // While capturing, the NotDuringFileUpload handlers (banner, config and the fixture's own) are
    // skipped and nothing is echoed, but the line is still logged.
    rx.capturing = true;
    feed(">1,2\n");
    EXPECT_EQ(order, (Messages{"upload >1,2", "channel >1,2", "data >1,2", "factory >1,2", "modem >1,2"}));
    EXPECT_EQ(out.echoed(), "x\n");  // no echo during an upload to a file
    EXPECT_EQ(out.log().back(), "<>1,2\n");
}

TEST_F(LineHandling, QuietStopsTheEchoAndTheExtraLineEndEndsATerminalLine) {
    rx.quiet = true;
    feed("abc\n");
    EXPECT_EQ(out.echoed(), "");
    rx.quiet = false;
    // '#' ends only the terminal line: the echo gets a newline after it, while the received line
    // stays unfinished.
    rx.extraLineEnd = '#';
    feed(">#");
    EXPECT_EQ(out.echoed(), ">#\n");
}

TEST_F(LineHandling, ALineCompletedBeforeTheWaitIsNotTheReply) {
    feed("Ok\n");
    // Armed after "Ok" completed, the wait is for the next line, so it times out after 100 ms and
    // prints the no-reply message.
    EXPECT_EQ(awaitReplyArmed(rx, replyArm(rx), "Ok", 100), 0);
    EXPECT_EQ(out.messages(), Messages{"Error no reply (1/258)"});
    // An armed wait sees its line even when later lines follow before it looks.
    std::uint64_t armed = replyArm(rx);
    feed("ok\nnext\nmore\n");
    // The armed number finds "ok" in recentLines although "more" is now lastLine; the expected
    // text is cut at its CR, and case is ignored.
    EXPECT_EQ(awaitReplyArmed(rx, armed, "Ok\r\n", 100), 1);
}

// The board side of a pseudo-terminal: answers each line it receives with a reply.
struct Board {
    explicit Board(PtyPair& pty) : pty(pty) {}
    ~Board() { stop(); }
    // Plays the board on the pty master: bytes gather in buf, and each LF-terminated line is
    // answered with what answer returns (nothing when it is empty).
    void start(std::function<std::string(const std::string&)> answer) {
        thread = std::thread([this, answer] {
            std::string buf;
            while (!stopping) {
                struct pollfd pfd = {pty.masterFd(), POLLIN, 0};
                // The 20 ms poll lets the loop see stopping soon after stop() sets it.
                if (::poll(&pfd, 1, 20) <= 0 || !(pfd.revents & POLLIN)) continue;
                char tmp[256];
                ssize_t n = ::read(pty.masterFd(), tmp, sizeof tmp);
                if (n <= 0) continue;
                buf.append(tmp, static_cast<std::size_t>(n));
                // Several lines in one read are each answered; a partial line stays in buf for the
                // next read.
                for (auto nl = buf.find('\n'); nl != std::string::npos; nl = buf.find('\n')) {
                    std::string reply = answer(buf.substr(0, nl));
                    buf.erase(0, nl + 1);
                    if (!reply.empty()) pty.write(reply);
                }
            }
        });
    }
    void stop() {
        stopping = true;
        if (thread.joinable()) thread.join();
    }
    PtyPair& pty;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

struct ReceiverOnPty : ::testing::Test {
    void SetUp() override {
        pty = PtyPair::open();
        ASSERT_TRUE(pty);
        link.comText = pty->slavePath();
        link.baudText = "115200";
        ASSERT_EQ(portOpen(link, false), 1);
        rx.subscribeLines(
            700, [this](const std::string& l) { lines.add(l); }, LineDelivery::NotDuringFileUpload);
        receiverStart(rx);
        // Cleared once the port is open and the thread runs, so each test sees only its own
        // output.
        out.clear();
    }
    void TearDown() override {
        // The board's thread is joined before the receive thread is stopped.
        board.reset();
        receiverStop(rx);
    }
    void answerWith(std::function<std::string(const std::string&)> answer) {
        board = std::make_unique<Board>(*pty);
        board->start(std::move(answer));
    }
    std::unique_ptr<PtyPair> pty;
    RecordingOutput out;
    Catalogue texts;
    Link link{out, texts};
    Receiver rx{link, out, texts};
    Lines lines;
    std::unique_ptr<Board> board;
};

TEST_F(ReceiverOnPty, RepliesAreMatchedWholeAndWithoutRegardToCase) {
    struct Case {
        std::string reply;
        int result;
        Messages messages;
    };
    // The reply must equal "Ok" whole, with only case ignored: a trailing space fails, and the
    // message quotes the line without its CR.
    const Case cases[] = {
        {"Ok\r\n", 1, {"rn=1"}},
        {"OK\n", 1, {"rn=1"}},
        {"ok\r\n", 1, {"rn=1"}},
        {"Ok \r\n", 0, {"rn=1", "expected: Ok got: Ok "}},
        {"Error\n", 0, {"rn=1", "expected: Ok got: Error"}},
    };
    std::string reply;
    std::mutex m;
    // reply is read under m because the board thread calls this answer while the test thread
    // changes reply for each case.
    answerWith([&](const std::string&) {
        std::lock_guard<std::mutex> lock(m);
        return reply;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        {
            std::lock_guard<std::mutex> lock(m);
            reply = c.reply;
        }
        out.clear();
        EXPECT_EQ(sendLineAwaitOk(rx, "rn=1"), c.result);
        EXPECT_EQ(out.messages(), c.messages);
    }
    // Empty text returns 1 before anything is printed or written.
    EXPECT_EQ(sendLineAwaitOk(rx, ""), 1);  // nothing to send
}

TEST_F(ReceiverOnPty, AReplySplitAcrossBurstsIsOneLine) {
    // The pieces are 250 ms apart, longer than the 100 ms poll, so they come in separate bursts;
    // rx.line keeps the partial line between them.
    answerWith([this](const std::string&) {
        pty->write("O");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        pty->write("k");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        return std::string("\r\n");
    });
    EXPECT_EQ(sendLineAwaitOk(rx, "bd=9600"), 1);
}

// No board is started, so nothing answers and the wait runs its full default timeout.
TEST_F(ReceiverOnPty, SilenceGivesNoReplyAfterThreeSeconds) {
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(sendLineAwaitOk(rx, "rn=1"), 0);
    // 2900 ms leaves 100 ms of slack below the 3000 ms default of awaitReplyArmed.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2900));
    EXPECT_EQ(out.messages(), (Messages{"rn=1", "Error no reply (1/258)"}));
    // The line was still written to the device, which the test reads from the master side.
    EXPECT_EQ(pty->readUntil("\n", 1000), "rn=1\n");
}

// Each reply follows its write at once; arming before the write means none of the 500 is missed,
// and quiet keeps sendLineAwaitOk from printing anything.
TEST_F(ReceiverOnPty, FiveHundredLinesEachAnsweredAtOnceAllPass) {
    answerWith([](const std::string&) { return std::string("Ok\r\n"); });
    rx.quiet = true;
    int passed = 0;
    for (int i = 0; i < 500; ++i) passed += sendLineAwaitOk(rx, "a" + std::to_string(i) + "=1");
    EXPECT_EQ(passed, 500);
    EXPECT_TRUE(out.messages().empty());
}

TEST_F(ReceiverOnPty, AZeroByteEndsTheBurstAndIsLost) {
    // readBurst stops at the zero byte and drops it; the rest arrives in a later burst and joins
    // the same line, giving "abcd".
    ASSERT_EQ(pty->write(std::string("ab\0cd\n", 6)), 1);
    ASSERT_TRUE(lines.waitFor(1));
    EXPECT_EQ(lines.get(), Messages{"abcd"});
    EXPECT_EQ(out.echoed(), "abcd\n");
}

TEST_F(ReceiverOnPty, APausedThreadLeavesTheBytesToTheTransfer) {
    // Once paused, the thread reads nothing, so the test thread's linkReadByte gets the first two
    // bytes in order.
    ASSERT_TRUE(receiverPause(rx));
    EXPECT_TRUE(rx.pausedAck);
    ASSERT_EQ(pty->write("\x3a\x10\n"), 1);
    EXPECT_EQ(linkReadByte(link, 2000), 0x3a);
    EXPECT_EQ(linkReadByte(link, 2000), 0x10);
    // The LF stays unread during the pause; after the resume the thread reads it as an empty line.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    receiverResume(rx);
    ASSERT_TRUE(lines.waitFor(1));  // the line feed left unread goes to the thread again
    EXPECT_EQ(lines.get(), Messages{""});
    EXPECT_EQ(out.echoed(), "\n");
    // A second pause right after is acknowledged as well.
    EXPECT_TRUE(receiverPause(rx));
    receiverResume(rx);
}

TEST_F(ReceiverOnPty, SendCommandPrintsAndWritesTheLine) {
    sendCommand(rx, "conf");
    EXPECT_EQ(out.messages(), Messages{"conf"});
    EXPECT_EQ(out.log(), Messages{">conf\n"});
    EXPECT_EQ(pty->readUntil("\n", 2000), "conf\n");
}

TEST(Receiver, PauseWithoutARunningThreadReturnsAtOnce) {
    RecordingOutput out;
    Catalogue texts;
    Link link(out, texts);
    Receiver rx(link, out, texts);
    // With no thread started, receiverPause returns true at once instead of waiting up to 10 ms,
    // but it still clears receiveEnable.
    EXPECT_TRUE(receiverPause(rx, 10));
    EXPECT_FALSE(rx.receiveEnable);
    receiverResume(rx);
    EXPECT_TRUE(rx.receiveEnable);
}

}  // namespace

namespace {

TEST_F(ReceiverOnPty, TestPatternTakesTheAnswerItselfAndWritesUnlogged) {
    // Plays the board: waits for the four-byte head that portTestPattern writes, then answers with
    // one byte, which portTestPattern reads and drops while the receive thread is paused.
    std::thread board([this] {
        std::string head = pty->readUntil(std::string("\x06\x00\x00\x80", 4), 5000);
        pty->write("Z");
    });
    portTestPattern(link, rx);
    board.join();
    std::string rest = pty->readFor(300);
    EXPECT_EQ(rest, std::string(256, '\xff'));
    // Neither the head nor the 256 bytes of 255 reach the log, and receiveEnable is set again
    // afterwards.
    EXPECT_TRUE(out.log().empty());
    EXPECT_TRUE(rx.receiveEnable);
    EXPECT_EQ(out.echoed(), "");  // the answer went to the pattern, not to the terminal
}

TEST_F(ReceiverOnPty, ClosingThePortWhileTheThreadWaitsReleasesTheDevice) {
    // The port is closed while the receive thread waits on it; opening it again must succeed at
    // once, and a line then reaches the handler through the reopened port.
    EXPECT_EQ(portClose(link), 1);
    EXPECT_EQ(portOpen(link, false), 1);  // the device is free again at once
    ASSERT_EQ(pty->write("back\n"), 1);
    ASSERT_TRUE(lines.waitFor(1));
    EXPECT_EQ(lines.get(), Messages{"back"});
}

}  // namespace
