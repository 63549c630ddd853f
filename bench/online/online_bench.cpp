// Two figures of the online link, run by hand: bench_online [rounds]
//
// 1. A 1 MB upload ("up" of a card file, unpaced vornsim) read by the receive thread over
//    vornsim --tcp against the same over a pseudo-terminal: best of `rounds` each, and the ratio.
// 2. Giving up on an address that never answers (a loopback listener whose backlog is full, so
//    SYNs are dropped): the time from the Online click to offline, against the 10 s bound, and
//    the worst lateness of a 10 ms "GUI" timer loop that meanwhile runs the 100 ms tick (the
//    click and the ticks must never wait for the connect).
// Only loopback addresses are used.
#include "core/receiver.h"
#include "core/sim_child.h"
#include "online/online_controller.h"
#include "session/board_session.h"
#include "app/line_order.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class DiscardOutput : public TermOutput {
public:
    void termPutChar(char) override {}
    void termFlush() override {}
    void termMessage(std::string_view) override {}
    void logWrite(char, std::string_view) override {}
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One upload of `file` from the card folder; the time until "Upload end" has been received.
double uploadOnce(const fs::path& card, bool tcp) {
    SimChild sim;
    std::vector<std::string> args{"--card", card.string()};
    if (tcp) args.insert(args.begin(), {"--tcp", "0"});
    if (!sim.start(args)) {
        std::fprintf(stderr, "cannot start %s\n", SimChild::programPath().c_str());
        std::exit(2);
    }
    DiscardOutput out;
    Catalogue texts;
    const PortDescription port = tcp ? PortDescription::tcp({}, 0) : PortDescription::serial(sim.device(), 115200);
    BoardSession session(port, SessionOptions{out, texts, true});
    Link& link = session.link;
    std::atomic<bool> done{false};
    session.subscribeLines(
        line_order::kUpload,
        [&done](const std::string& line) {
            if (line.rfind("Upload end", 0) == 0) done = true;
        },
        LineDelivery::Always);
    TermContext ctx = session.context();
    ctx.transfer = nullptr;
    OnlineController online(ctx);
    std::string phone = sim.device();
    online.phoneText = [&phone] { return phone; };
    online.statusText = [](const std::string&) {};
    online.install();
    session.start();
    if (tcp) {
        online.step(true, 0);
        while (online.state() != 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else if (!session.open(true)) {
        std::exit(2);
    }
    auto t0 = Clock::now();
    linkWriteText(link, "up big.txt\n");
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (Clock::now() - t0 > std::chrono::seconds(120)) {
            std::fprintf(stderr, "upload did not end\n");
            std::exit(2);
        }
    }
    double s = seconds(Clock::now() - t0);
    online.shutdown();
    session.stop();
    return s;
}

struct Blackhole {
    int listener = -1;
    std::vector<int> fillers;
    int port = 0;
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
            int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers.push_back(s);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Blackhole() {
        for (int s : fillers) ::close(s);
        ::close(listener);
    }
};

void giveUp() {
    Blackhole hole;
    DiscardOutput out;
    Catalogue texts;
    BoardSession session(PortDescription::tcp({}, 0), SessionOptions{out, texts});
    Link& link = session.link;
    TermContext ctx = session.context();
    ctx.transfer = nullptr;
    OnlineController online(ctx);
    std::string phone = "127.0.0.1 " + std::to_string(hole.port);
    online.phoneText = [&phone] { return phone; };
    online.statusText = [](const std::string&) {};
    online.install();
    session.start();

    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    auto t0 = Clock::now();
    online.step(true, 0);
    double clickMs = ms(Clock::now() - t0);
    double worstLate = 0;
    double worstStep = 0;
    auto next = Clock::now();
    auto nextTick = Clock::now();
    while (online.state() != 0 || link.netConnecting) {
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
        worstLate = std::max(worstLate, ms(Clock::now() - next));
        if (Clock::now() >= nextTick) {
            nextTick += std::chrono::milliseconds(100);
            auto s0 = Clock::now();
            online.step(false, 0);
            worstStep = std::max(worstStep, ms(Clock::now() - s0));
        }
        if (Clock::now() - t0 > std::chrono::seconds(60)) break;
    }
    double gaveUp = ms(Clock::now() - t0);
    std::printf("give-up on a silent loopback address: %.0f ms (bound %d ms + 100 ms)\n", gaveUp,
                OnlineController::kConnectTimeoutMs);
    std::printf("  click %.2f ms, worst tick %.2f ms, worst 10 ms timer lateness %.2f ms\n", clickMs, worstStep,
                worstLate);
    session.stop();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path card = fs::temp_directory_path() / ("bench_online_" + std::to_string(::getpid()));
    fs::create_directories(card);
    {
        std::ofstream f(card / "big.txt", std::ios::binary);
        std::string line = "2026:12:16 12:00:00\t1234.5\t2345.6\t3456.7\t4567.8\t5678.9\n";
        std::size_t bytes = 0;
        while (bytes < 1'000'000) {
            f << line;
            bytes += line.size();
        }
    }
    double pty = 1e9, tcp = 1e9;
    for (int i = 0; i < rounds; ++i) {
        pty = std::min(pty, uploadOnce(card, false));
        tcp = std::min(tcp, uploadOnce(card, true));
    }
    std::printf("1 MB upload, unpaced, best of %d: pseudo-terminal %.3f s, TCP %.3f s, TCP/pty %.2f (limit 1.20)\n",
                rounds, pty, tcp, tcp / pty);
    fs::remove_all(card);
    giveUp();
    return 0;
}
