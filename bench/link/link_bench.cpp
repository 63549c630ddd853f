// How close sendLineAwaitOk comes to the line's own speed: 1000 'id=value' lines of 40 characters,
// each answered "Ok" by vornsim paced at 115200 baud in both directions (--pace-input: what this
// side sends reaches the board at the line's speed). The floor is the time the bytes of both
// directions take on the line (10 bits a byte). With a simulator that paces only its own output,
// this side paces its writes instead.
//
// Run by hand: bench_link [lines] [unpaced] (from the build folder, or with VORN_BUILD_DIR / VORNSIM
// set). "unpaced" runs without any pacing and shows the round-trip cost of the two processes alone.
#include "core/receiver.h"
#include "core/sim_child.h"
#include "session/board_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

class DiscardOutput : public TermOutput {
public:
    void termPutChar(char) override {}
    void termFlush() override {}
    void termMessage(std::string_view) override {}
    void logWrite(char, std::string_view) override {}
};

constexpr int kBaud = 115200;
constexpr std::size_t kReplyBytes = 4;  // "Ok" CR LF

struct Result {
    double seconds;
    double floorSeconds;
    int passed;
};

Result run(int lines, bool paced, bool simPacesInput) {
    SimChild sim;
    std::vector<std::string> args{"--model", "S"};
    if (paced) {
        args.push_back("--baud");
        args.push_back(std::to_string(kBaud));
    }
    if (paced && simPacesInput) args.push_back("--pace-input");
    bool paceWrites = paced && !simPacesInput;
    if (!sim.start(args)) {
        std::fprintf(stderr, "cannot start %s\n", SimChild::programPath().c_str());
        std::exit(2);
    }
    DiscardOutput out;
    Catalogue texts;
    BoardSession session(PortDescription::serial(sim.device(), kBaud), SessionOptions{out, texts});
    if (!session.open(true)) {
        std::fprintf(stderr, "cannot open %s\n", sim.device().c_str());
        std::exit(2);
    }
    Receiver& rx = session.rx;
    session.start();

    std::size_t bytes = 0;
    int passed = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < lines; ++i) {
        std::string id = "a" + std::to_string(i % 8) + "=";
        std::string line = id + std::string(40 - id.size(), static_cast<char>('0' + i % 10));
        if (paceWrites)  // the line's own time for what this side sends
            std::this_thread::sleep_for(std::chrono::microseconds((line.size() + 1) * 10'000'000LL / kBaud));
        passed += sendLineAwaitOk(rx, line);
        bytes += line.size() + 1 + kReplyBytes;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    session.stop();
    return {seconds, static_cast<double>(bytes) * 10.0 / kBaud, passed};
}

}  // namespace

int main(int argc, char** argv) {
    int lines = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (lines <= 0) lines = 1000;
    bool paced = !(argc > 2 && std::string(argv[2]) == "unpaced");
    bool simPacesInput = SimChild::offers("--pace-input");
    Result r = run(lines, paced, simPacesInput);
    const char* how = !paced          ? "unpaced (round trips only)"
                      : simPacesInput ? "paced by vornsim both ways"
                                      : "board output paced by vornsim, writes paced here";
    std::printf("%s: %d lines, %d Ok, %.3f s (%.3f ms a line), floor at %d baud %.3f s, ratio %.3f\n", how, lines,
                r.passed, r.seconds, 1000.0 * r.seconds / lines, kBaud, r.floorSeconds, r.seconds / r.floorSeconds);
    return r.passed == lines ? 0 : 1;
}
