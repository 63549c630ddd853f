// The memory-card file download against vornsim paced at 115200 baud in both directions, measured
// against its floor: each line carries 27 bytes in 61 characters sent and 4 received ("ok" CR LF),
// 27 / 65 of the line's 11,520 bytes a second, about 4,785 B/s.
//
//   card_bench [bytes]     (default 1 MB; VORN_BUILD_DIR or VORNSIM locate vornsim)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "core/receiver.h"
#include "core/recording_output.h"
#include "core/sim_child.h"
#include "transfer/board_link_adapter.h"
#include "transfer/card_download.h"
#include "session/board_session.h"

namespace fs = std::filesystem;

// Builds a reproducible host file, starts vornsim with an empty card directory, opens a board
// session on its device and times cardDownloadFile over that session. It then reads the card's
// copy back, and exits 0 only if the download reported ok, the copy is byte-exact and the rate
// reaches 85 % of the floor.
int main(int argc, char** argv) {
    // Without an argument this is 1 << 20 = 1,048,576 bytes; a non-numeric argument gives 0
    // through atol.
    const long bytes = argc > 1 ? std::atol(argv[1]) : 1L << 20;
    const fs::path dir = fs::temp_directory_path() / ("card_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "card");
    std::string data;
    data.reserve(static_cast<std::size_t>(bytes));
    // A fixed-seed linear congruential generator gives the same data on every run; only the top
    // byte of each state is kept because the low bits of such a generator repeat with short
    // periods.
    std::uint32_t x = 12345;
    for (long i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        data += static_cast<char>(x >> 24);
    }
    std::ofstream(dir / "host.bin", std::ios::binary) << data;

    SimChild sim;
    if (!sim.start({"--card", (dir / "card").string(), "--baud", "115200", "--pace-input", "--die-with-parent"})) {
        std::fprintf(stderr, "vornsim did not start (%s)\n", SimChild::programPath().c_str());
        return 1;
    }
    RecordingOutput out;
    Catalogue texts;
    BoardSession session(PortDescription::serial(sim.device(), 115200), SessionOptions{out, texts});
    Receiver& rx = session.rx;
    // Any result of open other than 1 ends the run with exit code 1.
    if (session.open(true) != 1) return 1;
    session.start();
    BoardLinkAdapter adapter(session.link, rx);

    CardDownload d;
    d.link = &adapter;
    d.out = &out;
    d.texts = &texts;
    // Each line the download sends goes through the receiver and waits there for the board's
    // answer.
    d.sendLineAwaitOk = [&rx](std::string_view line) { return sendLineAwaitOk(rx, line); };
    d.setQuiet = [&rx](bool q) { rx.quiet = q; };
    const auto start = std::chrono::steady_clock::now();
    CardDownloadResult r = cardDownloadFile(d, (dir / "host.bin").string(), "bench.bin");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::ifstream in(dir / "card" / "bench.bin", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // The whole card file has to match, so a truncated or padded copy also counts as a failure.
    const bool exact = s.str() == data;
    // 27 / 65 x 11,520 gives about 4,785 B/s.
    const double floor = 27.0 / 65.0 * 11520.0;
    const double rate = static_cast<double>(bytes) / seconds;
    std::printf("card download: %ld bytes in %.1f s = %.0f B/s; floor %.0f B/s; %.1f %% of the floor; %d retries; %s\n",
                bytes, seconds, rate, floor, 100.0 * rate / floor, r.retries,
                r.ok && exact ? "card file exact" : "FAILED");
    session.stop();
    sim.stop();
    fs::remove_all(dir);
    // The pass mark is 0.85 x 4,785, about 4,068 B/s.
    return r.ok && exact && rate >= 0.85 * floor ? 0 : 1;
}
