// vornsim as a process: its pseudo-terminal opened as a client with termios, its TCP port, the
// pacing, the device vanishing and coming back, hang-ups, the memory card and the flash file.
#include "sim_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace vorn::boardsim {
namespace {

using Clock = std::chrono::steady_clock;

// mkdtemp fills in the XXXXXX in place and returns null on failure; the empty path then makes
// TearDown remove nothing.
std::string makeTempDir() {
    char pattern[] = "/tmp/vornsim_test_XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    return dir ? dir : "";
}

// Opens the device the way a PC program would. O_NOCTTY keeps it from becoming the test's
// controlling terminal, and raw mode at 115200 turns off echo and line editing so bytes pass
// through unchanged.
int openTerminal(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B115200);
    ::cfsetospeed(&t, B115200);
    ::tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Blocking connect to the loopback port; gives -1 when the connection is refused, for example
// while nothing listens.
int connectTcp(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// An ASSERT inside a void helper ends only this helper on a short write, not the calling test.
void send(int fd, const std::string& text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

struct ReadResult {
    std::string data;
    bool closed = false;  // end of file, hang-up or I/O error
};

// Reads until `until` shows up in the data, the other side hangs up, or the time is over.
ReadResult readUntil(int fd, const std::string& until, int timeoutMs = 10000) {
    ReadResult r;
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // An empty `until` never matches, so the loop then runs to hang-up or timeout; the tests use
    // this to wait for the far side to close.
    while (until.empty() || r.data.find(until) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        // A poll timeout or interruption just loops back to check the deadline again.
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) {
            // EAGAIN is retried; a zero read or any other error counts as the other side having
            // closed.
            if (n < 0 && errno == EAGAIN) continue;
            r.closed = true;
            break;
        }
        r.data.append(buf, static_cast<std::size_t>(n));
    }
    return r;
}

// Checks every 20 ms, and once more at the deadline, so a condition met during the last sleep
// still counts.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

bool exists(const std::string& path) {
    struct stat st {};
    // lstat rather than stat, so a symbolic link counts as present even when its target is gone.
    return ::lstat(path.c_str(), &st) == 0;
}

class SimTest : public ::testing::Test {
protected:
    void SetUp() override { dir = makeTempDir(); }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::string dir;
};

TEST_F(SimTest, PseudoTerminalWithLinkAnswersTheCommandLine) {
    std::string link = dir + "/board";
    SimProcess sim({"--link", link, "--answer-ver", "--answer-help"});
    ASSERT_TRUE(sim.started());
    // rfind from position 0 gives 0 only when the text starts with the prefix, here the
    // pseudo-terminal directory.
    EXPECT_EQ(sim.firstLine().rfind("/dev/pts/", 0), 0u) << sim.firstLine();
    char target[256] = {};
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(sim.firstLine(), target);

    int fd = openTerminal(link);
    ASSERT_GE(fd, 0);
    send(fd, "conf\nver\n");
    // The conf listing itself begins with the version line, so waiting for the version right after
    // a line end waits for the answer to ver that follows the listing.
    ReadResult r = readUntil(fd, "\r\nVornLog S v1404\r\n");
    EXPECT_EQ(r.data.rfind("VornLog S v1404\r\nrs0=", 0), 0u) << r.data.substr(0, 80);
    EXPECT_EQ(r.data.find("conf"), std::string::npos) << "no echo";
    send(fd, "ad=5s; as=2\r\n");
    EXPECT_NE(readUntil(fd, "Ok\r\n").data.find("Ok\r\n"), std::string::npos);
    ::close(fd);

    // The PC may close and open the device again.
    fd = openTerminal(link);
    ASSERT_GE(fd, 0);
    send(fd, "help ad\n");
    EXPECT_NE(readUntil(fd, "ad: Data sample rate\r\n").data.find("ad: Data"), std::string::npos);
    ::close(fd);

    // A clean stop exits with status 0, and the link is removed on the way out.
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_FALSE(exists(link)) << "the link goes with the simulator";
}

// Without options the board answers only its documented exchanges: "ver", "ti", "help" and an
// unknown command get nothing, so the listing is the first thing on the line.
TEST_F(SimTest, ByDefaultOnlyTheDocumentedExchangesAreAnswered) {
    SimProcess sim({});
    ASSERT_TRUE(sim.started());
    int fd = openTerminal(sim.firstLine());
    ASSERT_GE(fd, 0);
    send(fd, "ver\nti\nti ms\nhelp\nhelp ad\nnonsense\nti=120000 dt=261216\nconf\n");
    // The listing's first line end followed by rs0= is enough to see how the data begins.
    ReadResult r = readUntil(fd, "\r\nrs0=");
    EXPECT_EQ(r.data.rfind("VornLog S v1404\r\nrs0=", 0), 0u) << r.data.substr(0, 80);
    ::close(fd);
}

TEST_F(SimTest, OutputIsPacedAtTheBaud) {
    SimProcess sim({"--model", "E", "--baud", "9600", "--answer-ver"});
    ASSERT_TRUE(sim.started());
    int fd = openTerminal(sim.firstLine());
    ASSERT_GE(fd, 0);
    auto start = Clock::now();
    send(fd, "conf\nver\n");
    ReadResult r = readUntil(fd, "\r\nVornLog E v1404\r\n");
    // At 9600 baud with 10 bits per byte (start, 8 data, stop) the line carries 960 bytes a
    // second, so for example 1920 bytes must take at least 0.95 × 2 = 1.9 s.
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Searching from offset 10 skips the listing's own version line at offset 0, so this finds the
    // answer to ver.
    ASSERT_NE(r.data.find("VornLog E v1404\r\n", 10), std::string::npos);
    // Never faster than the line (a slow machine may only make it slower).
    EXPECT_GE(seconds, 0.95 * static_cast<double>(r.data.size()) / 960.0) << r.data.size();
    ::close(fd);
}

TEST_F(SimTest, InputIsPacedWhenAsked) {
    SimProcess sim({"--model", "E", "--baud", "9600", "--pace-input", "--answer-ver"});
    ASSERT_TRUE(sim.started());
    int fd = openTerminal(sim.firstLine());
    ASSERT_GE(fd, 0);
    std::string lines;
    // Each line is 10 bytes ("ad=1000ms\n"), so 30 lines plus "ver\n" make 304 bytes. With the
    // 17-byte answer that is 321 bytes, needing at least 0.95 × 321 / 960 ≈ 0.32 s.
    for (int i = 0; i < 30; ++i) lines += "ad=" + std::to_string(1000 + i) + "ms\n";
    lines += "ver\n";
    auto start = Clock::now();
    send(fd, lines);
    ReadResult r = readUntil(fd, "VornLog E v1404\r\n");
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_NE(r.data.find("VornLog E"), std::string::npos);
    // The last answer can only start once every line has arrived.
    std::size_t bytes = lines.size() + std::string("VornLog E v1404\r\n").size();
    EXPECT_GE(seconds, 0.95 * static_cast<double>(bytes) / 960.0);
    ::close(fd);
}

TEST_F(SimTest, SplitRepliesTakeTheirPause) {
    SimProcess sim({"--split"});
    ASSERT_TRUE(sim.started());
    int fd = openTerminal(sim.firstLine());
    ASSERT_GE(fd, 0);
    auto start = Clock::now();
    send(fd, "ad=1s\n");
    // Reading up to the first LF covers both pieces of the split reply.
    ReadResult r = readUntil(fd, "\n");
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(r.data, "Ok\r\n");
    EXPECT_GE(seconds, 0.14);  // the line's end comes 150 ms after its start
    ::close(fd);
}

TEST_F(SimTest, DeviceVanishesAndComesBackAtTheSameLink) {
    std::string link = dir + "/board";
    SimProcess sim({"--link", link, "--answer-ver"});
    ASSERT_TRUE(sim.started());
    int fd = openTerminal(link);
    ASSERT_GE(fd, 0);

    // SIGUSR1 makes the device vanish. The open terminal must then report hang-up or error, and
    // the link must disappear.
    sim.sendSignal(SIGUSR1);
    pollfd p{fd, POLLIN, 0};
    // POLLHUP and POLLERR are reported even though only POLLIN was asked for, so poll returns 1 on
    // hang-up.
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    EXPECT_TRUE(p.revents & (POLLHUP | POLLERR)) << p.revents;
    EXPECT_TRUE(waitFor([&] { return !exists(link); }));
    ::close(fd);

    // SIGUSR2 brings the device back, and a new announcement line follows. The test opens the link
    // rather than the announced path, since only the link is checked to stay the same.
    sim.sendSignal(SIGUSR2);
    std::string again = sim.readLine(10000);
    EXPECT_EQ(again.rfind("/dev/pts/", 0), 0u) << again;
    ASSERT_TRUE(waitFor([&] { return exists(link); }));
    fd = openTerminal(link);
    ASSERT_GE(fd, 0);
    send(fd, "ver\n");
    EXPECT_NE(readUntil(fd, "VornLog S v1404\r\n").data.find("VornLog"), std::string::npos);
    ::close(fd);
}

TEST_F(SimTest, HangsUpAfterNBytes) {
    // Exactly 20 bytes get out before the hang-up: the 17-byte "VornLog S v1404\r\n" and then
    // "rs0".
    SimProcess sim({"--hangup-after", "20"});
    ASSERT_TRUE(sim.started());
    int fd = openTerminal(sim.firstLine());
    ASSERT_GE(fd, 0);
    send(fd, "conf\n");
    ReadResult r = readUntil(fd, "");
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(r.data, std::string("VornLog S v1404\r\nrs0"));
    ::close(fd);
}

TEST_F(SimTest, TcpServesOneClientAtATime) {
    // Port 0 asks for any free port; tcpPort gives the one the simulator got.
    SimProcess sim({"--tcp", "0", "--model", "F", "--greet", "hello", "--answer-ver"});
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(sim.firstLine().rfind("127.0.0.1 ", 0), 0u);
    ASSERT_GT(sim.tcpPort(), 0);
    int a = connectTcp(sim.tcpPort());
    ASSERT_GE(a, 0);
    EXPECT_NE(readUntil(a, "hello\r\n").data.find("hello"), std::string::npos);
    // The second connect succeeds at TCP level, because the kernel completes it from the listen
    // backlog, and the simulator then closes it at once.
    int b = connectTcp(sim.tcpPort());
    ASSERT_GE(b, 0);
    EXPECT_TRUE(readUntil(b, "", 10000).closed) << "a second client is turned away";
    ::close(b);
    send(a, "ver\n");
    EXPECT_NE(readUntil(a, "VornLog F v1404\r\n").data.find("VornLog F"), std::string::npos);
    ::close(a);

    // After the first client leaves, the next one is served.
    ASSERT_TRUE(waitFor([&] {
        int c = connectTcp(sim.tcpPort());
        if (c < 0) return false;
        send(c, "ver\n");
        bool ok = readUntil(c, "VornLog F v1404\r\n", 2000).data.find("VornLog F") != std::string::npos;
        ::close(c);
        return ok;
    }));
}

// A PC that closes and connects again at once: the board sees the new connection and the end
// of the old one in the same wake-up, and must serve the new one.
TEST_F(SimTest, TcpReconnectRightAfterACloseIsServed) {
    SimProcess sim({"--tcp", "0", "--model", "F", "--greet", "hello", "--answer-ver"});
    ASSERT_TRUE(sim.started());
    int a = connectTcp(sim.tcpPort());
    ASSERT_GE(a, 0);
    ASSERT_NE(readUntil(a, "hello\r\n").data.find("hello"), std::string::npos);
    // SIGSTOP freezes the simulator, so the close of a and the connect of b both happen before it
    // next wakes.
    ASSERT_EQ(::kill(sim.pid(), SIGSTOP), 0);
    ::close(a);
    int b = connectTcp(sim.tcpPort());  // the kernel completes it while the board sleeps
    ASSERT_EQ(::kill(sim.pid(), SIGCONT), 0);
    ASSERT_GE(b, 0);
    send(b, "ver\n");
    ReadResult r = readUntil(b, "VornLog F v1404\r\n");
    EXPECT_NE(r.data.find("VornLog F v1404"), std::string::npos) << (r.closed ? "closed" : "silent");
    ::close(b);
}

TEST_F(SimTest, TcpHangUpAfterReceivedBytes) {
    // Four bytes is exactly the first "ver\n", so the connection must be closed before the second
    // one matters.
    SimProcess sim({"--tcp", "0", "--hangup-after-received", "4"});
    ASSERT_TRUE(sim.started());
    int fd = connectTcp(sim.tcpPort());
    ASSERT_GE(fd, 0);
    send(fd, "ver\nver\n");
    ReadResult r = readUntil(fd, "");
    EXPECT_TRUE(r.closed);
    ::close(fd);
}

TEST_F(SimTest, CardUploadAndBootLoaderFlashFile) {
    std::string card = dir + "/card";
    ::mkdir(card.c_str(), 0755);
    std::ofstream(card + "/data.adc") << "2014:04:09 10:00:00 1\n001: 2\n";
    // A file outside the card directory, so that "up ../secret" is expected to report it as not
    // found.
    std::ofstream(dir + "/secret") << "x\n";
    std::string flash = dir + "/flash.bin";
    SimProcess sim({"--card", card, "--flash-out", flash, "--baud", "115200", "--upload-ok"});
    ASSERT_TRUE(sim.started());
    int fd = openTerminal(sim.firstLine());
    ASSERT_GE(fd, 0);
    send(fd, "up data.adc\n");
    ReadResult r = readUntil(fd, "ok\r\n");
    // Each file line comes back with a ">" prefix and CR LF, followed by a summary with the line
    // count and then ok.
    EXPECT_EQ(r.data, ">2014:04:09 10:00:00 1\r\n>001: 2\r\nUpload end data.adc, 2 lines\r\nok\r\n");
    send(fd, "up ../secret\n");
    EXPECT_EQ(readUntil(fd, "ok\r\n").data, "file not found\r\nok\r\n");

    send(fd, "dl\n");
    EXPECT_EQ(readUntil(fd, "Download S7\r\n").data, "Download S7\r\n");
    // The fixed seed makes the random 768-byte image the same on every run.
    std::mt19937 rng(5);
    std::string image(3 * 256, '\0');
    for (char& c : image) c = static_cast<char>(rng());
    for (int k = 0; k < 3; ++k) {
        // Each block is ":" followed by 256 raw bytes, and each is answered with the single byte
        // 0x06.
        send(fd, ":" + image.substr(static_cast<std::size_t>(k) * 256, 256));
        EXPECT_EQ(readUntil(fd, "\x06").data, "\x06") << "block " << k;
    }
    send(fd, "go\n");
    // The flash file is read only after the booted application's version line, so it is checked
    // after go has been handled.
    readUntil(fd, "VornLog S v1404\r\n");
    std::ifstream in(flash, std::ios::binary);
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, image);
    ::close(fd);
}

// The model S ROM monitor in the running program: the XMODEM invitation repeats with time alone,
// a word stored into the flash latch is written by a page command, and the reset with NVM bit 2
// boots the application and saves the flash.
TEST(SimProgram, RomMonitorInvitesWritesFlashAndBoots) {
    // This test has no fixture, so it makes and removes its own directory.
    std::string dir = makeTempDir();
    std::string flash = dir + "/flash.bin";
    SimProcess sim({"--model", "S", "--flash-out", flash});
    ASSERT_TRUE(sim.started());
    int fd = openTerminal(sim.firstLine());
    ASSERT_GE(fd, 0);
    send(fd, "dl\n");
    readUntil(fd, "Download S7\r\n");
    send(fd, "samba\n");
    send(fd, "\x80\x80#");
    EXPECT_EQ(readUntil(fd, ">").data, "\n\r>");
    send(fd, "S00200000,#");
    // The command is echoed, then "C" comes at once and again a second later; 20 s leaves room for
    // a slow machine.
    EXPECT_EQ(readUntil(fd, "CC", 20000).data, "S00200000,#CC") << "a second C a second later";
    std::string block{'\x01', '\x01', '\xFE'};
    block += std::string(128, 'z');
    block += "\x00\x00";  // wrong CRC
    send(fd, block);
    EXPECT_EQ(readUntil(fd, "\x15").data, "\x15");
    // A block has already begun, so EOT ends the transfer with ACK and the prompt follows.
    send(fd, "\x04");
    EXPECT_EQ(readUntil(fd, ">").data, "\x06\n\r>");
    send(fd, "W00100000,11223344#");
    readUntil(fd, ">");
    send(fd, "WFFFFFF64,5A000001#");
    readUntil(fd, ">");
    send(fd, "WFFFFFF64,5A00020B#");
    readUntil(fd, ">");
    send(fd, "WFFFFFD00,A500000D#");
    EXPECT_EQ(readUntil(fd, "VornLog S v1404\r\n").data, "WFFFFFD00,A500000D#VornLog S v1404\r\n");
    std::ifstream in(flash, std::ios::binary);
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file holds the word 11223344 in little-endian byte order followed by 252 bytes of 0xFF,
    // 256 bytes in all.
    EXPECT_EQ(stored, std::string("\x44\x33\x22\x11") + std::string(252, '\xFF'));
    ::close(fd);
    std::filesystem::remove_all(dir);
}

// --help exits 0 with text starting "vornsim:"; an unknown model means no start and exit status 2.
TEST(SimProgram, HelpAndBadOptions) {
    SimProcess help({"--help"});
    EXPECT_EQ(help.firstLine().rfind("vornsim:", 0), 0u) << help.firstLine();
    EXPECT_EQ(help.wait(10000), 0);
    SimProcess bad({"--model", "Q"});
    EXPECT_FALSE(bad.started());
    EXPECT_EQ(bad.wait(10000), 2);
}

}  // namespace
}  // namespace vorn::boardsim
