// The link and the receive thread against the board simulator vornsim on a pseudo-terminal.
#include "core/receiver.h"
#include "core/recording_output.h"
#include "core/sim_child.h"
#include "platform/serial_port.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using Messages = std::vector<std::string>;

// Each line the receiver delivers is appended from the receive thread, so lines is read and
// written only under linesMutex.
struct LinkToSimulator : ::testing::Test {
    void SetUp() override {
        if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
        link.baudText = "115200";
        rx.subscribeLines(
            700,
            [this](const std::string& l) {
                std::lock_guard<std::mutex> lock(linesMutex);
                lines.push_back(l);
            },
            LineDelivery::NotDuringFileUpload);
    }
    void TearDown() override { receiverStop(rx); }

    // Start vornsim with args, open its device and start the receive thread.
    void connect(std::vector<std::string> args) {
        ASSERT_TRUE(sim.start(args)) << SimChild::programPath();
        // A test that set comText beforehand, such as a fixed linked name, keeps it. Otherwise the
        // simulator's own device is used.
        if (link.comText.empty()) link.comText = sim.device();
        ASSERT_EQ(portOpen(link, false), 1);
        receiverStart(rx);
    }
    // Returns a copy, so checks read it without holding the lock while the receive thread keeps
    // appending.
    Messages received() {
        std::lock_guard<std::mutex> lock(linesMutex);
        return lines;
    }

    SimChild sim;
    RecordingOutput out;
    Catalogue texts;
    Link link{out, texts};
    Receiver rx{link, out, texts};
    std::mutex linesMutex;
    Messages lines;
};

TEST_F(LinkToSimulator, OpenPrintsTheSettingsAndTheBoardAnswers) {
    connect({"--model", "S"});
    EXPECT_EQ(out.messages(), Messages{"open " + sim.device() + ":115200,n,8,1"});
    SerialLineState s = readLineState(link.port->fd());
    EXPECT_EQ(s.baud, 115200);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_FALSE(s.parity);
    EXPECT_EQ(s.stopBits, 1);
    EXPECT_TRUE(s.inputXonXoff);

    EXPECT_EQ(sendLineAwaitOk(rx, "rn=1"), 1);
    sendCommand(rx, "conf");
    // Polls up to 100 times at 50 ms, about five seconds, until both the Ok and the version line
    // have arrived.
    for (int i = 0; i < 100 && received().size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(received().size(), 2u);
    EXPECT_EQ(received().front(), "Ok");
    EXPECT_EQ(received()[1], "VornLog S v1404");

    // portSetBaud returns the rate it replaced (115200), and the line state then shows the new
    // one.
    EXPECT_EQ(portSetBaud(link, 28800, true), 115200);
    EXPECT_EQ(readLineState(link.port->fd()).baud, 28800);
}

// Each case restarts the simulator with one fault option. result is what sendLineAwaitOk must
// return, and message is the line expected after the echoed command; an empty message means the
// command line alone.
TEST_F(LinkToSimulator, FaultyRepliesFail) {
    struct Case {
        std::vector<std::string> args;
        int result;
        std::string message;
    };
    const Case cases[] = {
        {{"--split"}, 1, ""},
        {{"--reply", "Ok "}, 0, "expected: Ok got: Ok "},
        {{"--reply", "OK"}, 1, ""},
        {{"--no-reply"}, 0, "Error no reply (1/258)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // The receive thread stops before the port closes and the simulator goes. comText is
        // cleared so that connect takes the new child's device.
        receiverStop(rx);
        portClose(link);
        sim.stop();
        link.comText.clear();
        connect(c.args);
        out.clear();
        EXPECT_EQ(sendLineAwaitOk(rx, "bd=9600"), c.result);
        Messages expected{"bd=9600"};
        if (!c.message.empty()) expected.push_back(c.message);
        EXPECT_EQ(out.messages(), expected);
    }
}

TEST_F(LinkToSimulator, FiveHundredLinesAllAnswered) {
    connect({});
    rx.quiet = true;
    int passed = 0;
    // The commands cycle through eight names, a0 to a7, and each returns 1 when its Ok arrives, so
    // all answered gives 500.
    for (int i = 0; i < 500; ++i) passed += sendLineAwaitOk(rx, "a" + std::to_string(i % 8) + "=" + std::to_string(i));
    EXPECT_EQ(passed, 500);
}

TEST_F(LinkToSimulator, WatchdogSeesTheDeviceVanishAndReopensItWhenBack) {
    auto name = std::filesystem::temp_directory_path() / ("vorn_sim_" + std::to_string(::getpid()));
    link.comText = name.string();
    connect({"--link", name.string()});
    out.clear();

    // Runs the watchdog as the window's tick would, every 100 ms, at most 100 times (about ten
    // seconds), stopping early once done holds. It returns done's last value.
    auto tickUntil = [&](auto done) {
        for (int i = 0; i < 100 && !done(); ++i) {  // the main window's 100 ms tick
            portWatchdog(link);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return done();
    };
    sim.signal(SIGUSR1);
    ASSERT_TRUE(tickUntil([&] { return !linkIsOpen(link); }));
    // Extra watchdog calls after the close must add nothing. The loss is reported with exactly one
    // error line and one close line.
    for (int i = 0; i < 5; ++i) portWatchdog(link);
    Messages gone = out.messages();
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[0].rfind("COM error ", 0), 0u) << gone[0];
    EXPECT_EQ(gone[1], "close com");

    sim.signal(SIGUSR2);
    ASSERT_TRUE(tickUntil([&] { return linkIsOpen(link); }));
    Messages all = out.messages();
    // The reopen adds exactly one line, the open with the settings.
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all.back(), "open " + name.string() + ":115200,n,8,1");
    EXPECT_EQ(out.count("COM error"), 1);
    EXPECT_EQ(out.count("close com"), 1);
    rx.quiet = true;
    EXPECT_EQ(sendLineAwaitOk(rx, "rn=2"), 1);
}

TEST_F(LinkToSimulator, WatchdogReopensAtTheRateThePortRanAtAndIgnoresTheBoxesMeanwhile) {
    auto name = std::filesystem::temp_directory_path() / ("vorn_sim_rate_" + std::to_string(::getpid()));
    link.comText = name.string();
    connect({"--link", name.string()});
    // A transfer (or the baud box) changes the rate; the Baud text still says 115200.
    ASSERT_EQ(portSetBaud(link, 9600, false), 115200);
    auto tickUntil = [&](auto done) {
        for (int i = 0; i < 100 && !done(); ++i) {
            portWatchdog(link);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return done();
    };
    sim.signal(SIGUSR1);
    ASSERT_TRUE(tickUntil([&] { return !linkIsOpen(link); }));
    // The watchdog reopens the device it lost, not this edited name, so the open line names the
    // linked path.
    link.comText = "/dev/vorn-no-such-port";  // the port box edited while the port is gone
    out.clear();
    sim.signal(SIGUSR2);
    ASSERT_TRUE(tickUntil([&] { return linkIsOpen(link); }));
    EXPECT_EQ(out.messages(), Messages{"open " + name.string() + ":9600,n,8,1"});
    EXPECT_EQ(readLineState(link.port->fd()).baud, 9600);
}

}  // namespace
