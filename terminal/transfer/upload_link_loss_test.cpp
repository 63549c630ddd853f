// An upload whose link dies under it: the board side of a pseudo-terminal closes (as when a USB
// adapter is pulled) or a TCP peer closes. The upload ends at once with "link lost", the host file
// stays as it was, the records received are kept in the ".part", and the receive thread does not
// spin on the dead descriptor while the link is down (no watchdog runs here, as in vornctl).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "app/line_order.h"
#include "core/receiver.h"
#include "core/recording_output.h"
#include "platform/pty_pair.h"
#include "platform/tcp_socket.h"
#include "transfer/board_link_adapter.h"
#include "transfer/data_upload.h"
#include "session/board_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double processCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The board's end of the link, played by the test.
struct BoardEnd {
    virtual ~BoardEnd() = default;
    virtual bool attach(Link& link) = 0;  // the program's side opens
    virtual std::string readUntil(std::string_view until, int timeoutMs) = 0;
    virtual bool write(std::string_view bytes) = 0;
    virtual void close() = 0;  // the cable is pulled
};

struct PtyBoard : BoardEnd {
    std::unique_ptr<PtyPair> pty = PtyPair::open();
    bool attach(Link& link) override {
        if (!pty) return false;
        link.comText = pty->slavePath();
        link.baudText = "115200";
        return portOpen(link, false) == 1;
    }
    std::string readUntil(std::string_view until, int timeoutMs) override { return pty->readUntil(until, timeoutMs); }
    bool write(std::string_view bytes) override { return pty->write(bytes) == 1; }
    void close() override { pty->closeMaster(); }
};

struct TcpBoard : BoardEnd {
    int listener = -1;
    int peer = -1;
    ~TcpBoard() override {
        if (peer >= 0) ::close(peer);
        if (listener >= 0) ::close(listener);
    }
    bool attach(Link& link) override {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return false;
        int error = 0;
        std::shared_ptr<TcpSocket> socket = TcpSocket::connect("127.0.0.1", ntohs(a.sin_port), 2000, &error);
        if (!socket) return false;
        peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        link.comText = "tcp/ip";
        linkAttachSocket(link, std::move(socket));
        return peer >= 0;
    }
    std::string readUntil(std::string_view until, int timeoutMs) override {
        std::string got;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.find(until) == std::string::npos && Clock::now() < end) {
            pollfd p{peer, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[256];
            const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    bool write(std::string_view bytes) override {
        return ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void close() override {
        ::close(peer);
        peer = -1;
    }
};

struct Case {
    const char* name;
    std::unique_ptr<BoardEnd> (*make)();
    const char* linkMessage;  // what the link says when it notices (nothing: "")
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"PseudoTerminal", [] { return std::unique_ptr<BoardEnd>(new PtyBoard); }, ""},
    {"TcpPeer", [] { return std::unique_ptr<BoardEnd>(new TcpBoard); }, "Connection closed by foreign host"},
};

struct UploadWhenTheLinkDies : ::testing::TestWithParam<Case> {
    fs::path dir = fs::temp_directory_path() / ("vorn_link_loss_" + std::to_string(::getpid()));
    RecordingOutput out;
    Catalogue texts;
    UploadState upload;  // before the link and the thread: the thread stops before it goes
    BoardSession boardSession{PortDescription{}, SessionOptions{out, texts}};
    Link& link = boardSession.link;
    Receiver& rx = boardSession.rx;
    BoardLinkAdapter adapter{link, rx};

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        upload.link = &adapter;
        upload.out = &out;
        upload.texts = &texts;
        upload.activeChanged = [this](bool active) { rx.capturing = active; };
        rx.subscribeLines(
            line_order::kUpload, [this](const std::string& l) { uploadLine(upload, l); }, LineDelivery::Always);
    }
    void TearDown() override {
        receiverStop(rx);
        netClose(link);
        portClose(link);
        fs::remove_all(dir);
    }
    bool messageHas(const std::string& text) {
        for (const std::string& m : out.messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_P(UploadWhenTheLinkDies, EndsAtOnceWithLinkLostKeepsThePartAndDoesNotSpin) {
    const Case& c = GetParam();
    std::unique_ptr<BoardEnd> board = c.make();
    const fs::path host = dir / "vornlog.adc";
    std::ofstream(host, std::ios::binary) << "old\n";
    ASSERT_TRUE(board->attach(link));
    receiverStart(rx);
    uploadSetup(upload, dir.string(), "vornlog.adc");
    UploadRequest r;
    r.targetName = r.hostName = "vornlog.adc";
    r.append = true;
    ASSERT_EQ(uploadStart(upload, r), 1);
    ASSERT_NE(board->readUntil("up vornlog.adc\n", 3000).find("up vornlog.adc\n"), std::string::npos);
    ASSERT_TRUE(board->write(">001: 1.5\r\n>002: 2.5\r\n>003: 3.5\r\n"));
    for (int i = 0; i < 300 && uploadView(upload).lineCount < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(uploadView(upload).lineCount, 3);

    // The outage: the board side goes, the upload is checked as vornctl's loop does (here every
    // 10 ms), and the process stays up for a window of 1.5 s with its receive thread running.
    constexpr double kWindowS = 1.5;
    const double cpuBefore = processCpuSeconds();
    const auto pulled = Clock::now();
    board->close();
    while (uploadActive(upload) && Clock::now() - pulled < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        uploadCheckLink(upload);
    }
    const double endedMs = std::chrono::duration<double, std::milli>(Clock::now() - pulled).count();
    std::this_thread::sleep_until(pulled + std::chrono::milliseconds(static_cast<int>(kWindowS * 1000)));
    const double windowS = std::chrono::duration<double>(Clock::now() - pulled).count();
    const double cpuS = processCpuSeconds() - cpuBefore;
    std::printf("[ %s ] upload ended %.1f ms after the hang-up; CPU %.1f ms in a %.2f s outage (%.1f %%)\n", c.name,
                endedMs, cpuS * 1000, windowS, 100 * cpuS / windowS);

    EXPECT_FALSE(uploadActive(upload));
    EXPECT_LT(endedMs, 2000);  // at once, not after the 15 s of silence a dead link used to take
    EXPECT_LT(cpuS, 0.05 * windowS) << "the receive thread polls the dead descriptor";
    EXPECT_EQ(readAll(host), "old\n");
    EXPECT_EQ(readAll(host.string() + ".part"), "old\n001: 1.5\n002: 2.5\n003: 3.5\n");
    EXPECT_TRUE(messageHas("Error: upload stopped (link lost): 3 lines kept in " + host.string() +
                           ".part, board file vornlog.adc"))
        << ::testing::PrintToString(out.messages());
    if (*c.linkMessage) EXPECT_EQ(out.count(c.linkMessage), 1) << ::testing::PrintToString(out.messages());
    EXPECT_EQ(out.count("upload vornlog.adc -> "), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, UploadWhenTheLinkDies, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
