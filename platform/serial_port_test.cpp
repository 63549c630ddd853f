// Serial port over a pseudo-terminal: the master plays the board and reads the settings back.
#include "platform/pty_pair.h"
#include "platform/serial_port.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// Each test gets a fresh pseudo-terminal pair with the port opened on its slave side. SetUp stops
// the test if either step fails and prints the open error.
struct SerialPortOnPty : ::testing::Test {
    void SetUp() override {
        pty = PtyPair::open();
        ASSERT_TRUE(pty);
        int err = 0;
        port = SerialPort::open(pty->slavePath(), &err);
        ASSERT_TRUE(port) << err;
    }
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<SerialPort> port;
};

// For every listed baud with flow control on, reads the settings back from the master side: 8 data
// bits, no parity, one stop bit, raw mode, input-only XON/XOFF with start and stop characters 17
// and 19.
TEST_F(SerialPortOnPty, EveryBaudOfTheListReadsBackWithEightNoneOneAndInputXonXoff) {
    for (int baud : kSerialBauds) {
        SCOPED_TRACE(baud);
        ASSERT_EQ(port->applySettings(baud, true), 1);
        SerialLineState s = readLineState(pty->masterFd());
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.baud, baud);
        EXPECT_EQ(s.dataBits, 8);
        EXPECT_FALSE(s.parity);
        EXPECT_EQ(s.stopBits, 1);
        EXPECT_TRUE(s.inputXonXoff);
        EXPECT_FALSE(s.outputXonXoff);
        EXPECT_EQ(s.xonChar, 17);
        EXPECT_EQ(s.xoffChar, 19);
        EXPECT_TRUE(s.raw);
    }
    // Turning flow control off must clear input XON/XOFF.
    ASSERT_EQ(port->applySettings(9600, false), 1);
    EXPECT_FALSE(readLineState(pty->masterFd()).inputXonXoff);
}

TEST_F(SerialPortOnPty, BytesPassUnchangedBothWays) {
    ASSERT_EQ(port->applySettings(115200, true), 1);
    // Nothing has been written yet, so a zero wait must give -1 at once.
    EXPECT_EQ(port->readByte(0), -1);
    std::string all;
    // Every byte value except 17 and 19, which the driver would act on while input XON/XOFF is on.
    for (int c = 0; c < 256; ++c)
        if (c != 17 && c != 19)  // flow-control characters are the driver's on input
            all.push_back(static_cast<char>(c));
    ASSERT_EQ(pty->write(all), 1);
    std::string got;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Each byte must arrive within 2 s. A -1 or -2 ends the test and names the index.
        int c = port->readByte(2000);
        ASSERT_GE(c, 0) << "byte " << i;
        got.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(got, all);
    EXPECT_EQ(port->readByte(0), -1);

    // The literal stops at its embedded NUL, so sent becomes "conf\r\nx\n" plus the pushed '\0'.
    // This checks that CR, LF and NUL reach the board unchanged.
    std::string sent = "conf\r\nx\n\0\xff";
    sent.push_back('\0');
    ASSERT_EQ(port->write(sent.data(), sent.size()), 1);
    EXPECT_EQ(pty->readFor(200), sent);
}

TEST_F(SerialPortOnPty, ReadWithTimeoutReturnsAsSoonAsAByteArrives) {
    ASSERT_EQ(port->applySettings(115200, true), 1);
    // The board writes after 50 ms. The read is allowed 10 s but must finish under 5 s, which
    // shows it wakes when the byte arrives.
    std::thread board([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty->write("Z");
    });
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(port->readByte(10000), 'Z');
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    board.join();
}

// While the fixture's port is open, a second open gives EBUSY. Once port.reset() closes it, the
// same path opens again.
TEST_F(SerialPortOnPty, SecondOpenOfTheSamePortIsRefused) {
    int err = 0;
    auto second = SerialPort::open(pty->slavePath(), &err);
    EXPECT_FALSE(second);
    EXPECT_EQ(err, EBUSY);
    port.reset();
    second = SerialPort::open(pty->slavePath(), &err);
    EXPECT_TRUE(second);
}

// Closing the master is a hang-up. Before it, probe gives 0. After it, the read gives -2, probe
// gives EIO and hungUp becomes true.
TEST_F(SerialPortOnPty, HangUpIsSeenByReadAndProbe) {
    ASSERT_EQ(port->applySettings(115200, true), 1);
    EXPECT_EQ(port->probe(), 0);
    EXPECT_FALSE(port->hungUp());
    pty->closeMaster();
    EXPECT_EQ(port->readByte(100), -2);
    EXPECT_EQ(port->probe(), EIO);
    EXPECT_TRUE(port->hungUp());
}

// A hung-up terminal polls "readable" for ever: the port must fail every wait at once instead of
// offering data that a read never gives (a reading loop would spin on it).
TEST_F(SerialPortOnPty, AfterAHangUpEveryReadWaitAndWriteFailsAtOnce) {
    ASSERT_EQ(port->applySettings(115200, true), 1);
    struct Case {
        const char* name;
        std::function<int()> call;
        int result;
    };
    // Each call has a 2 s time-out but must return at once after the hang-up. The write reports
    // its failure as 0.
    const Case cases[] = {
        {"wait", [&] { return port->waitReadable(2000); }, -2},
        {"read", [&] { return port->readByte(2000); }, -2},
        {"wait again", [&] { return port->waitReadable(2000); }, -2},
        {"write", [&] { return port->write("x", 1); }, 0},
    };
    auto t0 = std::chrono::steady_clock::now();
    pty->closeMaster();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.result);
    }
    // The whole table must finish under 1.5 s, which is less than a single 2 s time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
    EXPECT_TRUE(port->hungUp());
    EXPECT_EQ(port->lastError(), EIO);
}

// A cancel from another thread after 50 ms must end a 20 s read with -2, well before 10 s have
// passed.
TEST_F(SerialPortOnPty, CancelWakesAWaitingReader) {
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        port->cancel();
    });
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(port->readByte(20000), -2);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    canceller.join();
}

// The port is opened through a symbolic link. probe gives 0 while the link names the opened
// terminal, ENOENT once the link is removed, and ENODEV once it names a different terminal.
TEST(SerialPort, VanishedOrReplacedNodeIsReported) {
    auto pty = PtyPair::open();
    auto other = PtyPair::open();
    ASSERT_TRUE(pty && other);
    // The process id in the name keeps separate runs apart. The remove clears a link that an
    // earlier run left behind.
    auto link = std::filesystem::temp_directory_path() / ("vorn_serial_" + std::to_string(::getpid()));
    std::filesystem::remove(link);
    std::filesystem::create_symlink(pty->slavePath(), link);
    int err = 0;
    auto port = SerialPort::open(link.string(), &err);
    ASSERT_TRUE(port) << err;
    EXPECT_EQ(port->probe(), 0);
    std::filesystem::remove(link);
    EXPECT_EQ(port->probe(), ENOENT);
    std::filesystem::create_symlink(other->slavePath(), link);
    EXPECT_EQ(port->probe(), ENODEV);
    std::filesystem::remove(link);
}

TEST(SerialPort, OpenFailuresGiveTheSystemError) {
    int err = 0;
    EXPECT_FALSE(SerialPort::open("/nonexistent/ttyUSB9", &err));
    EXPECT_EQ(err, ENOENT);
    // /dev/null exists but is not a terminal, so the open fails with ENOTTY rather than ENOENT.
    EXPECT_FALSE(SerialPort::open("/dev/null", &err));
    EXPECT_EQ(err, ENOTTY);
}

}  // namespace
