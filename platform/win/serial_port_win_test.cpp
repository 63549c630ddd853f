// The Windows serial port against the board simulator: VORN_TEST_COM names a COM port that wine
// maps to vornsim's pseudo-terminal (scripts/windows.sh --test sets it up); without it the
// exchange tests are skipped.
#include "platform/serial_port.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

const char* testPort() { return std::getenv("VORN_TEST_COM"); }

#define NEED_PORT()                                                                                                    \
    if (!testPort()) GTEST_SKIP() << "VORN_TEST_COM is not set (scripts/windows.sh --test sets it)"

bool underWine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

std::string readUntil(SerialPort& port, const std::string& until, int timeoutMs) {
    std::string got;
    const DWORD end = ::GetTickCount() + static_cast<DWORD>(timeoutMs);
    while (got.find(until) == std::string::npos && static_cast<int>(end - ::GetTickCount()) > 0) {
        const int c = port.readByte(200);
        if (c == -2) break;
        if (c >= 0) got += static_cast<char>(c);
    }
    return got;
}

TEST(SerialPortWin, OpenFailuresAreTold) {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    const std::string file = std::string(temp) + "vorn_not_a_port.txt";
    std::ofstream(file) << "x";
    const struct {
        std::string name;
        int error;
    } cases[] = {
        {"COM231", ENOENT},  // no such port
        {file, ENOTTY},      // a file, not a serial port
    };
    for (const auto& c : cases) {
        int err = 0;
        EXPECT_FALSE(SerialPort::open(c.name, &err)) << c.name;
        EXPECT_EQ(err, c.error) << c.name;
    }
    ::DeleteFileA(file.c_str());
}

TEST(SerialPortWin, EveryOfferedRateIsAppliedAndReadBack) {
    NEED_PORT();
    int err = 0;
    auto port = SerialPort::open(testPort(), &err);
    ASSERT_TRUE(port) << err;
    for (int baud : kSerialBauds) {
        for (bool xon : {false, true}) {
            if (underWine() && (baud == 14400 || baud == 28800)) {
                // wine sets a rate without a termios constant as 38400 on a pseudo-terminal; the
                // port reads the rate back and refuses it rather than run at another speed.
                EXPECT_EQ(port->applySettings(baud, xon), 0) << baud;
                EXPECT_EQ(port->lastError(), EINVAL);
                continue;
            }
            ASSERT_EQ(port->applySettings(baud, xon), 1) << baud << " error " << port->lastError();
            const SerialLineState s = port->lineState();
            ASSERT_TRUE(s.ok);
            EXPECT_EQ(s.baud, baud);
            EXPECT_EQ(s.dataBits, 8);
            EXPECT_FALSE(s.parity);
            EXPECT_EQ(s.stopBits, 1);
            EXPECT_EQ(s.inputXonXoff, xon) << baud;
            EXPECT_FALSE(s.outputXonXoff);
            EXPECT_EQ(s.xonChar, 17);
            EXPECT_EQ(s.xoffChar, 19);
            EXPECT_TRUE(s.raw);
        }
    }
}

TEST(SerialPortWin, ListingIsReadFromTheBoardAndTheHighNameOpensToo) {
    NEED_PORT();
    int err = 0;
    // The device-path spelling opens the same port ("\\.\COMn" is the only way for COM10 and up).
    auto port = SerialPort::open(std::string("\\\\.\\") + testPort(), &err);
    ASSERT_TRUE(port) << err;
    ASSERT_EQ(port->applySettings(115200, false), 1);
    EXPECT_EQ(port->readByte(0), -1);  // nothing waiting, and no wait
    ASSERT_EQ(port->write("conf\n", 5), 1);
    const std::string listing = readUntil(*port, "bm0=", 10000);
    EXPECT_NE(listing.find("bm0="), std::string::npos) << listing;
    EXPECT_EQ(port->probe(), 0);
    EXPECT_EQ(port->carrier(), -1);  // a pseudo-terminal has no modem lines
    port->setRts(true);              // harmless without them
}

TEST(SerialPortWin, APortInUseIsBusyNotAPermissionProblem) {
    NEED_PORT();
    int err = 0;
    auto first = SerialPort::open(testPort(), &err);
    ASSERT_TRUE(first) << err;
    err = 0;
    EXPECT_FALSE(SerialPort::open(testPort(), &err));
    EXPECT_EQ(err, EBUSY);
    first.reset();
    auto again = SerialPort::open(testPort(), &err);
    EXPECT_TRUE(again) << err;
}

TEST(SerialPortWin, CancelWakesAWaitingReader) {
    NEED_PORT();
    int err = 0;
    auto port = SerialPort::open(testPort(), &err);
    ASSERT_TRUE(port) << err;
    ASSERT_EQ(port->applySettings(9600, false), 1);
    int result = 0;
    std::thread reader([&] { result = port->readByte(60000); });
    ::Sleep(300);
    const DWORD t0 = ::GetTickCount();
    port->cancel();
    reader.join();
    EXPECT_EQ(result, -2);
    EXPECT_LT(::GetTickCount() - t0, 30000u);  // woken, not timed out
    EXPECT_EQ(port->readByte(0), -2);
    EXPECT_EQ(port->write("x", 1), 0);
}

}  // namespace
