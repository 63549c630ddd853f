// The Online button end to end against the board simulator: the TCP gateway (vornsim --tcp 0)
// and the Hayes modem front end (vornsim --modem).
#include "app/line_order.h"
#include "online/online_controller.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/receiver.h"
#include "core/recording_output.h"
#include "core/sim_child.h"
#include "session/board_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds on the steady clock: the time base that step() is given. It is not wall-clock time.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// A loopback port with nobody listening.
int closedPort() {
    // Binding to port 0 lets the kernel pick a free loopback port. It is read back and the socket
    // closed, so a connect to it is refused.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// Records like RecordingOutput and lets a test act at the moment the program writes to the line.
struct WriteHookOutput : RecordingOutput {
    std::function<void(std::string_view)> onWrite;
    void logWrite(char marker, std::string_view text) override {
        RecordingOutput::logWrite(marker, text);
        // '>' marks text the program writes to the line. Other markers are only recorded.
        if (marker == '>' && onWrite) onWrite(text);
    }
};

// The fixture drives an OnlineController directly. The phone text, the statuses and the received
// lines share one mutex because the controller's callbacks and the receiver's subscriber may run
// on a thread other than the test's.
struct Online : ::testing::Test {
    void SetUp() override {
        if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
        link.baudText = "115200";
        ctx = boardSession.context();
        ctx.transfer = nullptr;  // no transfer thread here
        online.phoneText = [this] {
            std::lock_guard<std::mutex> lock(mutex);
            return phone;
        };
        online.statusText = [this](const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            statuses.push_back(text);
        };
        online.install();
        // LineDelivery::Always at the kModem order puts every line the receiver takes into
        // received, including modem result lines such as BUSY or NO CARRIER.
        rx.subscribeLines(
            line_order::kModem,
            [this](const std::string& line) {
                std::lock_guard<std::mutex> lock(mutex);
                received.push_back(line);
            },
            LineDelivery::Always);
    }
    void TearDown() override {
        online.shutdown();
        boardSession.stop();
    }
    void setPhone(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        phone = text;
    }
    std::vector<std::string> statusList() {
        std::lock_guard<std::mutex> lock(mutex);
        return statuses;
    }
    bool receivedLine(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& l : received)
            if (l == text) return true;
        return false;
    }
    // Run the 100 ms tick until done() holds (at most timeoutMs); true when it does.
    template <class Done> bool tickUntil(Done done, int timeoutMs = 20000) {
        auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        // done() is checked before each tick, so a condition that already holds returns true
        // without stepping.
        while (!done()) {
            if (Clock::now() > end) return false;
            // step(false, ...) is a plain tick. With the 100 ms sleep, the default 20000 ms allows
            // about 200 ticks.
            online.step(false, nowMs());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    // A click is a step with the button flag set, at the current time.
    void click() { online.step(true, nowMs()); }

    SimChild sim;
    WriteHookOutput out;
    Catalogue texts;
    BoardSession boardSession{PortDescription{}, SessionOptions{out, texts}};
    Link& link = boardSession.link;
    Receiver& rx = boardSession.rx;
    TermContext ctx;
    OnlineController online{ctx};
    std::mutex mutex;
    std::string phone;
    std::vector<std::string> statuses;
    std::vector<std::string> received;
};

// --tcp 0 lets the simulator choose its port, and "tcp/ip" as the port text sends the Online
// button to the gateway path.
struct OnlineTcp : Online {
    void startSim(std::vector<std::string> args) {
        args.insert(args.begin(), {"--tcp", "0"});
        ASSERT_TRUE(sim.start(args)) << SimChild::programPath();
        link.comText = "tcp/ip";
        setPhone(sim.device() + " gateway");  // "127.0.0.1 PORT gateway"
        receiverStart(rx);
    }
};

// As these tests use them, state() is 0 offline, 1 calling, 2 online and 3 disconnecting.
// buttonState() is 0 unchecked, 1 checked and 2 while a call is under way.
TEST_F(OnlineTcp, ConnectsAnswersClosesOnClickAndReconnects) {
    startSim({"--model", "S"});
    click();
    EXPECT_EQ(online.buttonState(), 2);  // connecting; the click itself never waits
    ASSERT_TRUE(tickUntil([&] { return online.state() == 2; }));
    EXPECT_EQ(online.buttonState(), 1);
    EXPECT_TRUE(linkIsOpen(link));
    EXPECT_TRUE(out.linkOpen());
    const std::string where = sim.device();
    EXPECT_EQ(statusList(), (std::vector<std::string>{"Calling " + where, "Online " + where}));

    sendCommand(rx, "conf");
    ASSERT_TRUE(tickUntil([&] { return receivedLine("VornLog S v1404"); }));

    // A click while online ends the call at once: state, button and link are checked with no tick
    // in between.
    click();
    EXPECT_EQ(online.state(), 0);
    EXPECT_EQ(online.buttonState(), 0);
    EXPECT_FALSE(linkIsOpen(link));
    EXPECT_EQ(statusList().back(), "Offline");

    // A third click dials again.
    click();
    ASSERT_TRUE(tickUntil([&] { return online.state() == 2; }));
    EXPECT_EQ(sendLineAwaitOk(rx, "rn=1"), 1);
}

TEST_F(OnlineTcp, TheOpenButtonConnectsToo) {
    startSim({});
    // With "tcp/ip" selected, the Open button also starts the gateway connect. The ticks then
    // complete it.
    EXPECT_EQ(portOpen(link, false), 1);
    ASSERT_TRUE(tickUntil([&] { return online.state() == 2; }));
    EXPECT_EQ(sendLineAwaitOk(rx, "rn=1"), 1);
    EXPECT_EQ(netClose(link), 1);  // Open again closes
    // Closing via netClose resets the controller's state without a tick.
    EXPECT_EQ(online.state(), 0);
}

TEST_F(OnlineTcp, PeerClosingIsReportedOnceAndTheButtonUnchecked) {
    startSim({"--hangup-after", "20"});
    click();
    ASSERT_TRUE(tickUntil([&] { return online.state() == 2; }));
    sendCommand(rx, "conf");
    ASSERT_TRUE(tickUntil([&] { return online.state() == 0; }));
    ASSERT_TRUE(out.waitForMessage("Connection closed by foreign host", 5000));
    // The condition never holds, so this only ticks for about half a second, giving a repeated
    // report time to show up.
    tickUntil([] { return false; }, 500);  // a few more ticks report nothing again
    EXPECT_EQ(out.count("Connection closed by foreign host"), 1);
    EXPECT_EQ(online.buttonState(), 0);
    EXPECT_FALSE(linkIsOpen(link));
    EXPECT_EQ(statusList().back(), "Offline");
}

TEST_F(OnlineTcp, AZeroByteInAReplyLosesOnlyItself) {
    // The simulator puts a zero byte into its replies. Each of the 20 commands must still get its
    // OK, so the zero byte cannot cost the rest of its line.
    startSim({"--zero-in-replies"});
    click();
    ASSERT_TRUE(tickUntil([&] { return online.state() == 2; }));
    for (int i = 0; i < 20; ++i) ASSERT_EQ(sendLineAwaitOk(rx, "rn=" + std::to_string(i)), 1) << i;
}

TEST_F(Online, NoListenerGivesTheConnectErrorAndStaysOffline) {
    link.comText = "tcp/ip";
    // Nothing listens on closedPort(), so the connect fails with ECONNREFUSED, which is 111 on
    // Linux.
    setPhone("127.0.0.1 " + std::to_string(closedPort()));
    receiverStart(rx);
    click();
    ASSERT_TRUE(tickUntil([&] { return online.state() == 0; }));
    ASSERT_TRUE(out.waitForMessage("Error: Connect ", 5000));
    EXPECT_EQ(out.count("Error: Connect 111 connection refused"), 1) << out.messages().back();
    EXPECT_EQ(statusList().back(), "Offline");
    EXPECT_FALSE(linkIsOpen(link));
}

TEST_F(Online, PhoneTextsThatNameNoGatewayGiveTheFormatError) {
    link.comText = "tcp/ip";
    receiverStart(rx);
    for (const char* text : {"127.0.0.1 70000", "127.0.0.1", "office"}) {
        SCOPED_TRACE(text);
        // The output is cleared, so waitForMessage only sees this case's message.
        out.clear();
        setPhone(text);
        click();
        // Also waiting for netConnecting to drop means no connect from this case is still in
        // flight when the next one starts.
        ASSERT_TRUE(tickUntil([&] { return online.state() == 0 && !link.netConnecting; }));
        ASSERT_TRUE(out.waitForMessage("Need Phonenumber", 5000));
        EXPECT_FALSE(linkIsOpen(link));
    }
}

TEST_F(OnlineTcp, HostNamesAreLookedUp) {
    startSim({});
    setPhone("localhost " + sim.device().substr(sim.device().find(' ') + 1));
    click();
    ASSERT_TRUE(tickUntil([&] { return online.state() == 2; }));
    EXPECT_EQ(sendLineAwaitOk(rx, "rn=1"), 1);
}

// A listening socket whose backlog is full: further connects get no answer to their SYN.
struct Blackhole {
    int listener = -1;
    std::vector<int> fillers;
    int port = 0;
    // With backlog 0, the four non-blocking connects fill the accept queue, so a later connect to
    // port gets no reply and hangs until it is cancelled or times out.
    Blackhole() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 0);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        for (int i = 0; i < 4; ++i) {
            // A non-blocking socket lets connect return at once even though the handshake may
            // never finish.
            int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers.push_back(s);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the handshakes settle
    }
    ~Blackhole() {
        for (int s : fillers) ::close(s);
        ::close(listener);
    }
};

TEST_F(Online, AConnectThatHangsIsCancelledByClickOpenAndClose) {
    Blackhole hole;
    link.comText = "tcp/ip";
    setPhone("127.0.0.1 " + std::to_string(hole.port));
    receiverStart(rx);
    // Cancelled well before the 10 s bound: by the Online button, the Open button (netClose),
    // and the window closing.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        click();
        // rfind with position 0 is a prefix test: the last status begins with "Calling".
        ASSERT_TRUE(tickUntil([&] { return !statusList().empty() && statusList().back().rfind("Calling", 0) == 0; }));
        EXPECT_EQ(online.buttonState(), 2);
        const auto start = Clock::now();
        if (way == 0) click();
        else if (way == 1)
            EXPECT_EQ(netClose(link), 1);
        else
            online.shutdown();
        ASSERT_TRUE(tickUntil([&] { return online.state() == 0 && !link.netConnecting; }));
        // Finishing 2 s before kConnectTimeoutMs rules out the time-out itself ending the call.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(OnlineController::kConnectTimeoutMs - 2000));
        // Cancelling is not an error: no connect failure may be reported.
        EXPECT_EQ(out.count("Error: Connect"), 0);
        EXPECT_EQ(statusList().back(), "Offline");
    }
}

// The modem simulator answers a dial after 200 ms. The port text is its device, and "office" after
// the number stays in the Online status.
struct OnlineModem : Online {
    void startSim(std::vector<std::string> args) {
        args.insert(args.begin(), {"--modem", "--modem-connect-ms", "200"});
        ASSERT_TRUE(sim.start(args)) << SimChild::programPath();
        link.comText = sim.device();
        setPhone("0123456789 office");
        receiverStart(rx);
    }
    int written(const std::string& text) {
        int n = 0;
        // A write counts only when a '>' log line equals the text exactly.
        for (const auto& l : out.log()) n += l == ">" + text;
        return n;
    }
    // Dial and wait for the carrier.
    void dialOnline() {
        click();
        // The dial is written during the click itself, as lower-case "atd", the digits and a
        // carriage return.
        EXPECT_EQ(written("atd0123456789\r"), 1);
        EXPECT_EQ(online.buttonState(), 2);
        ASSERT_TRUE(tickUntil([&] { return online.state() == 2; }));
        EXPECT_EQ(online.buttonState(), 1);
        EXPECT_EQ(statusList().back(), "Online 0123456789 office");
    }
};

TEST_F(OnlineModem, DialsAnswersAndHangsUpWithTheGuardTime) {
    // The trace file sits in the test temp dir and carries the process id.
    const std::string trace = ::testing::TempDir() + "online_modem_trace_" + std::to_string(::getpid());
    startSim({"--model", "S", "--trace-file", trace});
    dialOnline();
    sendCommand(rx, "conf");
    ASSERT_TRUE(tickUntil([&] { return receivedLine("VornLog S v1404"); }));

    // The modem takes "+++" only after a second of silence.
    const auto quietFrom = Clock::now();
    // About 1.2 s of ticks with nothing written gives the modem more than a second of silence
    // before the escape.
    tickUntil([&] { return Clock::now() - quietFrom > std::chrono::milliseconds(1200); });
    click();
    const auto escaped = Clock::now();
    // The click writes "+++" alone and enters state 3, shown as "Disconnect".
    EXPECT_EQ(written("+++"), 1);
    EXPECT_EQ(online.state(), 3);
    EXPECT_EQ(statusList().back(), "Disconnect");
    // While the guard time runs, the program's own writes (a poll, a typed key) go nowhere.
    EXPECT_EQ(linkWriteText(link, "a?\n"), 0);
    EXPECT_EQ(linkPutChar(link, 'x'), 0);
    ASSERT_TRUE(tickUntil([&] { return written("ATH\r") == 1; }));
    // ATH follows only after at least 1.1 s of silence after the escape.
    EXPECT_GE(Clock::now() - escaped, std::chrono::milliseconds(1100));
    ASSERT_TRUE(tickUntil([&] { return online.state() == 0; }));
    // NO CARRIER is the modem's reply to ATH.
    EXPECT_TRUE(receivedLine("NO CARRIER"));
    EXPECT_EQ(online.buttonState(), 0);
    EXPECT_EQ(statusList().back(), "Offline");
    std::vector<std::string> log;
    // Only the program's writes, those marked '>', are kept. ATH must follow "+++" with no write
    // between.
    for (const auto& l : out.log())
        if (l[0] == '>') log.push_back(l);
    auto plus = std::find(log.begin(), log.end(), ">+++");
    ASSERT_NE(plus, log.end());
    EXPECT_EQ(*(plus + 1), ">ATH\r");  // nothing between the escape and ATH
    EXPECT_EQ(written("a?\n"), 0);
    EXPECT_EQ(written("x"), 0);
    // The link works again after the hang-up (the modem's command state).
    EXPECT_EQ(linkWriteText(link, "AT\r"), 1);
    // What the modem received: the escape, then ATH with nothing between.
    sim.stop();
    // Each trace line holding " rx: " has what the modem received after those five characters. The
    // trace writes the carriage return as backslash-r, hence "ATH\\r".
    std::ifstream in(trace);
    std::vector<std::string> received;
    for (std::string l; std::getline(in, l);)
        if (auto at = l.find(" rx: "); at != std::string::npos) received.push_back(l.substr(at + 5));
    // The file is removed before the checks, so a failing check does not leave it behind.
    std::remove(trace.c_str());
    auto escape = std::find(received.begin(), received.end(), "+++");
    ASSERT_NE(escape, received.end());
    ASSERT_NE(escape + 1, received.end());
    EXPECT_EQ(*(escape + 1), "ATH\\r");
}

TEST_F(OnlineModem, RemoteHangUpGoesOffline) {
    // The simulator drops the carrier on its own, so the program never sends the escape.
    startSim({"--modem-drop-after", "30"});
    dialOnline();
    sendCommand(rx, "conf");
    ASSERT_TRUE(tickUntil([&] { return online.state() == 0; }));
    EXPECT_EQ(online.buttonState(), 0);
    EXPECT_EQ(statusList().back(), "Offline");
    EXPECT_EQ(written("+++"), 0);
}

TEST_F(OnlineModem, BusyGoesOfflineAndANewDialWorks) {
    startSim({"--modem-busy"});
    click();
    ASSERT_TRUE(tickUntil([&] { return online.state() == 0; }));
    EXPECT_TRUE(receivedLine("BUSY"));
    EXPECT_EQ(statusList().back(), "Offline");
    click();
    // The count is 2 because the first dial's write is still in the log.
    EXPECT_EQ(written("atd0123456789\r"), 2);
    ASSERT_TRUE(tickUntil([&] { return online.state() == 0; }));
}

// A modem that answers BUSY before the dial's write has returned (a loaded PC): the result line
// must still end the call.
TEST_F(OnlineModem, AResultLineArrivingDuringTheDialIsTaken) {
    // With a 60 s connect delay, only the injected BUSY can end this call within the 3 s limit
    // below.
    startSim({"--modem-connect-ms", "60000"});
    // onWrite runs as the atd write is logged, so BUSY is offered while click() has not yet
    // returned.
    out.onWrite = [this](std::string_view text) {
        if (text.substr(0, 3) == "atd") receiverOfferLine(rx, line_order::kModem, "BUSY");
    };
    click();
    EXPECT_TRUE(receivedLine("BUSY"));
    ASSERT_TRUE(tickUntil([&] { return online.state() == 0; }, 3000));
    EXPECT_EQ(statusList().back(), "Offline");
}

TEST_F(OnlineModem, AnotherNumberGetsNoAnswerThenTheRightOneConnects) {
    // The simulator answers only 5555, so dialling 0123456789 gets NO ANSWER.
    startSim({"--modem-number", "5555"});
    click();
    ASSERT_TRUE(tickUntil([&] { return online.state() == 0; }));
    EXPECT_TRUE(receivedLine("NO ANSWER"));
    setPhone("tel 5555 lab");
    click();
    // From "tel 5555 lab" only 5555 is dialled: the word before the number is not sent.
    EXPECT_EQ(written("atd5555\r"), 1);
    ASSERT_TRUE(tickUntil([&] { return online.state() == 2; }));
    EXPECT_EQ(sendLineAwaitOk(rx, "rn=1"), 1);
}

// Every way a call can fail ends in Offline with the reason in the view; silence ends at the
// dial time-out (shortened here).
TEST_F(OnlineModem, EveryFinalResultOtherThanConnectEndsOfflineWithItsReason) {
    struct Case {
        const char* result;
        const char* reason;
    } cases[] = {
        {"ERROR", "Call ended: ERROR"},           {"BUSY", "Call ended: BUSY"},
        {"NO CARRIER", "Call ended: NO CARRIER"}, {"NO DIALTONE", "Call ended: NO DIALTONE"},
        {"NO ANSWER", "Call ended: NO ANSWER"},   {"silent", "Call ended: no answer from the modem within 2 s"},
    };
    // A 2 s dial time-out ends the silent case quickly, and its reason text names that 2 s.
    online.setDialTimeoutMs(2000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        online.step(false, nowMs());  // an earlier case's last tick
        out.clear();
        // Each case starts a new simulator with its own final result, and the port text follows
        // its device.
        ASSERT_TRUE(sim.start({"--modem", "--modem-connect-ms", "100", "--modem-result", c.result}));
        link.comText = sim.device();
        setPhone("42515");
        // The receiver is started once and keeps running across cases.
        if (!rx.running) receiverStart(rx);
        click();
        // Right after the click the call is in state 1, calling.
        EXPECT_EQ(online.state(), 1);
        ASSERT_TRUE(tickUntil([&] { return online.state() == 0; }, 10000));
        EXPECT_EQ(online.buttonState(), 0);
        EXPECT_EQ(statusList().back(), "Offline");
        const auto& log = out.messages();
        // The reason must appear as a whole message.
        EXPECT_NE(std::find(log.begin(), log.end(), c.reason), log.end());
        // The port is closed and the simulator stopped, so the next case opens a fresh device.
        portClose(link);
        sim.stop();
    }
}

TEST_F(OnlineModem, NoNumberDialsNothing) {
    startSim({});
    // "office" holds no number, so nothing is opened and nothing is written: the log stays empty.
    setPhone("office");
    click();
    EXPECT_EQ(online.state(), 0);
    EXPECT_FALSE(linkIsOpen(link));
    EXPECT_EQ(out.log().size(), 0u);
}

}  // namespace
