// The board session against the simulator: one description type for a pseudo-terminal and for TCP,
// a line each way, and a stop (explicit or by the destructor) that ends both threads, a transfer
// blocked in its reads included, with the link closed.
#include "session/board_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/recording_output.h"
#include "core/sim_child.h"

namespace {

constexpr int kIdentityOrder = 700;

// Collects the lines handed over by the receive thread; the mutex is taken on both sides because
// add runs on that thread while waitFor polls from the test thread.
struct Lines {
    void add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    }
    bool waitFor(const std::string& wanted, int timeoutMs = 5000) {
        // Polls every 10 ms rather than waiting on a condition: with the default 5000 ms that is
        // at most 500 looks at the list before it gives up with false.
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (const auto& line : lines)
                    if (line == wanted) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// vornsim announces a pseudo-terminal by its path and TCP as "127.0.0.1 PORT".
PortDescription describe(const SimChild& sim, bool tcp) {
    if (!tcp) return PortDescription::serial(sim.device(), 115200);
    const std::string& announced = sim.device();
    const std::size_t space = announced.find(' ');
    return PortDescription::tcp(announced.substr(0, space), std::stoi(announced.substr(space + 1)));
}

// A serial link reports open and a TCP link reports connected; either one means the link is up.
bool linkUp(const Link& link) { return linkIsOpen(link) || netIsConnected(link); }

// A transfer job that reads the link until it is asked to stop, as a download does.
void registerReadingJob(BoardSession& session, int command) {
    // The job pauses the receive thread so its own reads get the bytes, and reads with a 50 ms
    // timeout so it notices stopRequest soon after it is set; it captures the session by
    // reference, so it must end before the session does.
    session.transfer.jobs[command] = [&session] {
        receiverPause(session.rx);
        while (!session.transfer.stopRequest) linkReadByte(session.link, 50);
        receiverResume(session.rx);
    };
}

struct SessionKind {
    const char* name;
    bool tcp;
};
const SessionKind kKinds[] = {{"pseudo-terminal", false}, {"tcp", true}};

std::vector<std::string> simArgs(bool tcp) {
    if (tcp) return {"--tcp", "0", "--model", "S"};
    return {"--model", "S"};
}

TEST(BoardSession, OpensExchangesLinesAndStopsBothThreadsWithTheLinkClosed) {
    if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
    // Both kinds run the same steps, each with its own simulator, output and session, so nothing
    // carries over from the pseudo-terminal run to the TCP run.
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        SimChild sim;
        ASSERT_TRUE(sim.start(simArgs(kind.tcp))) << SimChild::programPath();
        RecordingOutput out;
        Catalogue texts;
        Lines lines;
        BoardSession session(describe(sim, kind.tcp), SessionOptions{out, texts});
        session.subscribeLines(
            kIdentityOrder, [&lines](const std::string& line) { lines.add(line); }, LineDelivery::NotDuringFileUpload);
        ASSERT_EQ(session.open(), 1);
        EXPECT_TRUE(linkUp(session.link));
        session.start();
        // A line the board acknowledges gives 1; the identity line asked for next then arrives
        // through the subscribed handler.
        EXPECT_EQ(sendLineAwaitOk(session.rx, "rn=1"), 1);
        sendCommand(session.rx, "conf");
        EXPECT_TRUE(lines.waitFor("VornLog S v1404"));

        registerReadingJob(session, 1);
        // The job is left running: stop has to end a transfer that is blocked in its reads and
        // then join both threads.
        ASSERT_EQ(transferStart(session.transfer, 1), 1);
        session.stop();
        EXPECT_FALSE(session.rx.running.load());
        EXPECT_FALSE(session.rx.thread.joinable());
        EXPECT_FALSE(session.transfer.running.load());
        EXPECT_FALSE(session.transfer.thread.joinable());
        EXPECT_FALSE(linkUp(session.link));
        // Besides the link itself, the output must also have been told that the link is closed.
        EXPECT_FALSE(out.linkOpen());
        session.stop();   // a second stop does nothing
        session.start();  // nor does a start after the stop
        EXPECT_FALSE(session.rx.running.load());
    }
}

TEST(BoardSession, TheDestructorAloneEndsARunningTransferAndTheReceiveThread) {
    if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        SimChild sim;
        ASSERT_TRUE(sim.start(simArgs(kind.tcp))) << SimChild::programPath();
        RecordingOutput out;
        Catalogue texts;
        // Held in a unique_ptr so that reset runs the destructor at a chosen point, with a
        // transfer and the receive thread both still running.
        auto session = std::make_unique<BoardSession>(describe(sim, kind.tcp), SessionOptions{out, texts});
        ASSERT_EQ(session->open(), 1);
        session->start();
        registerReadingJob(*session, 1);
        ASSERT_EQ(transferStart(session->transfer, 1), 1);
        session.reset();  // returns only when both threads have ended
        EXPECT_FALSE(out.linkOpen());
    }
}

TEST(BoardSession, AFailedConnectSaysWhyAndOpensNothing) {
    RecordingOutput out;
    Catalogue texts;
    // Port 1 on the loopback: nobody listens there, the connect is refused.
    BoardSession session(PortDescription::tcp("127.0.0.1", 1), SessionOptions{out, texts});
    std::string failure;
    EXPECT_EQ(session.open(false, &failure), 0);
    // rfind from position 0 matches only at the start, so this checks that the reason begins with
    // the host and port number.
    EXPECT_EQ(failure.rfind("Error open 127.0.0.1:1: ", 0), 0u) << failure;
    EXPECT_FALSE(linkUp(session.link));
    // Without a failure pointer the same reason is printed instead, and the last message must
    // equal the text returned the first time.
    EXPECT_EQ(session.open(), 0);
    ASSERT_FALSE(out.messages().empty());
    EXPECT_EQ(out.messages().back(), failure);
}

TEST(PortDescription, FromVornTermSettings) {
    struct Case {
        std::string com, baud;
        PortDescription::Kind kind;
        std::string device;
        int speed;
    };
    // The tcp/ip entry ignores the baud text and leaves the device empty, and no case fills host:
    // for tcp/ip the network settings supply it when the port is opened.
    const Case cases[] = {
        {"tcp/ip", "9600", PortDescription::Kind::Tcp, "", 115200},
        {"/dev/ttyUSB0", "9600", PortDescription::Kind::Serial, "/dev/ttyUSB0", 9600},
        {"/dev/ttyS0", "fast", PortDescription::Kind::Serial, "/dev/ttyS0", 115200},
        {"/dev/ttyS0", "", PortDescription::Kind::Serial, "/dev/ttyS0", 115200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.com + " " + c.baud);
        const PortDescription d = PortDescription::fromSettings(c.com, c.baud);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.device, c.device);
        EXPECT_EQ(d.baud, c.speed);
        EXPECT_TRUE(d.host.empty());
    }
}

}  // namespace
