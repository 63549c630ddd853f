// vornctl benchmark, run by hand:
//   VORN_BUILD_DIR=<build> <build>/bench/vornctl/vornctl_bench [upload-bytes]
// The vornctl program is run as a child process (start-up included) against vornsim paced at the
// baud rate in both directions (--pace-input). Each figure stands beside its floor, the bytes on
// the line at baud/10 bytes per second:
//   config get   "ver"-less listing: "conf\n" and the listing lines (CR LF)          115200, 9600
//   config put   "ver\n", the identity, then each line and its "Ok\r\n"                115200, 9600
//   flash        model F Intel-hex image through the boot loader (its waits included)  115200
//   upload       the data file's lines with ">" and CR LF                              115200
//   start-up     from spawning vornctl to the first byte the board receives (vornsim's trace)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "check_values.h"
#include "core/sim_child.h"
#include "platform/child_process.h"
#include "transfer/firmware_image.h"
#include "transfer/test_images.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// VORN_BUILD_DIR wins. Otherwise the path is taken relative to this binary, two directories up,
// which matches <build>/bench/vornctl. If readlink fails, the path stays relative to the working
// directory.
std::string vornctlPath() {
    const char* dir = std::getenv("VORN_BUILD_DIR");
    if (dir) return std::string(dir) + "/bin/vornctl";
    std::error_code ec;
    return (fs::read_symlink("/proc/self/exe", ec).parent_path() / "../../bin/vornctl").string();
}

// status stays -1 when the child could not be started.
struct Result {
    int status = -1;
    std::string out;
    double seconds = 0;
};

// Runs vornctl with args and collects its stdout. The time covers start-up through exit.
Result vornctl(const std::vector<std::string>& args) {
    Result r;
    ChildProcess::Options options;
    options.argv = {vornctlPath()};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    const auto t0 = Clock::now();
    auto child = ChildProcess::start(options, nullptr);
    if (!child) return r;
    std::string err;
    bool outOpen = true, errOpen = true;
    // The pipes are read in turn until each reports end with a negative result, so output on one
    // does not hold up the other.
    while (outOpen || errOpen) {
        if (outOpen && child->readStdout(r.out, 20) < 0) outOpen = false;
        if (errOpen && child->readStderr(err, 20) < 0) errOpen = false;
    }
    // Reaped only after both pipes are closed; the clock stops after the reap.
    child->wait(-1);
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.status = child->exitStatus();
    // stderr is shown only for a nonzero exit.
    if (r.status != 0) std::fprintf(stderr, "%s", err.c_str());
    return r;
}

// Passes only when the command succeeded and elapsed / floor is within limit. For example, 1.2 s
// against a 1.0 s floor with limit 1.5 gives ratio 1.200, ok.
void report(const std::string& what, double elapsed, double floor, double limit, bool ok) {
    std::printf("%-36s %7.3f s  floor %7.3f s  ratio %.3f (limit %.2f)  %s\n", what.c_str(), elapsed, floor,
                elapsed / floor, limit, ok && elapsed / floor <= limit ? "ok" : "FAILED");
}

// getline drops the '\n', so perLineExtra adds back the terminator: 2 for CR LF, 1 for LF. A last
// line without a newline still counts.
std::size_t lineBytesOf(const std::string& text, std::size_t perLineExtra) {
    std::size_t bytes = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) bytes += line.size() + perLineExtra;
    return bytes;
}

// The trace lines vornsim wrote from byte offset `from` on: (monotonic ms, "rx"/"tx").
struct TraceSpan {
    double firstRx = -1, lastTx = -1;
};
// Seeking to from limits the scan to lines written since the mark. Each line's leading number is
// its time, and strtod gives 0 if there is none. Without matching lines, both fields stay -1.
TraceSpan traceSpan(const fs::path& trace, std::uintmax_t from) {
    TraceSpan span;
    std::ifstream in(trace, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    for (std::string line; std::getline(in, line);) {
        const double t = std::strtod(line.c_str(), nullptr);
        if (line.find(" rx: ") != std::string::npos && span.firstRx < 0) span.firstRx = t;
        if (line.find(" tx: ") != std::string::npos) span.lastTx = t;
    }
    return span;
}

// A file not there yet gives 0, so the scan then starts at the trace's beginning.
std::uintmax_t sizeOf(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

void configBench(const fs::path& dir, int baud) {
    SimChild sim;
    const fs::path trace = dir / ("config_trace_" + std::to_string(baud) + ".txt");
    // Paced input makes vornsim take bytes at the line rate too, and each baud gets its own trace
    // file.
    if (!sim.start({"--model", "S", "--baud", std::to_string(baud), "--pace-input", "--trace-file", trace.string(),
                    "--answer-ver"})) {
        std::printf("vornsim did not start (%s)\n", SimChild::programPath().c_str());
        return;
    }
    // Ten bits per byte on the line: 115200 baud gives 11520 bytes/s, 9600 gives 960.
    const double bytesPerSecond = baud / 10.0;
    const std::string port = sim.device();
    const std::string file = (dir / "bench.txt").string();
    // The listing's size: what "conf" brings (identity and items, each line with CR LF).
    const Result listing = vornctl({"--port", port, "send", "conf"});
    // 5 bytes for "conf\n" plus each listing line with CR LF. For example, 40 lines of 20
    // characters give 5 + 40 * 22 = 885 bytes, a floor of 0.077 s at 115200.
    const std::size_t listingBytes = 5 + lineBytesOf(listing.out, 2);
    // The mark is taken just before the timed run, so the span below covers that run alone.
    std::uintmax_t mark = sizeOf(trace);
    const Result get = vornctl({"--port", port, "--quiet", "config", "get", "-o", file});
    TraceSpan span = traceSpan(trace, mark);
    report("config get at " + std::to_string(baud), get.seconds, listingBytes / bytesPerSecond, 1.5, get.status == 0);
    // Trace times are in ms, hence the division by 1000.
    report("  on the line (\"conf\" to its last byte)", (span.lastTx - span.firstRx) / 1000,
           listingBytes / bytesPerSecond, 1.5, get.status == 0);

    // The dry run prints the lines put will send, one per output line, without sending them.
    const Result plan = vornctl({"--port", port, "config", "put", "--dry-run", file});
    // 15 characters of identity plus CR LF make 17 bytes.
    const std::size_t identity = std::string("VornLog S v1404").size() + 2;
    std::size_t lines = 0;
    for (char c : plan.out) lines += c == '\n';
    // 4 for "ver\n", the identity, each line with one terminator, and 4 per line for "Ok\r\n". For
    // example, 10 lines of 15 characters give 4 + 17 + 160 + 40 = 221 bytes.
    const std::size_t putBytes = 4 + identity + lineBytesOf(plan.out, 1) + lines * 4;
    mark = sizeOf(trace);
    const Result put = vornctl({"--port", port, "--quiet", "config", "put", file});
    span = traceSpan(trace, mark);
    report("config put at " + std::to_string(baud) + " (" + std::to_string(lines) + " lines)", put.seconds,
           putBytes / bytesPerSecond, 1.5, put.status == 0);
    report("  on the line (\"ver\" to the last Ok)", (span.lastTx - span.firstRx) / 1000, putBytes / bytesPerSecond,
           1.5, put.status == 0);
}

void flashBench(const fs::path& dir) {
    constexpr int kBaud = 115200;
    SimChild sim;
    if (!sim.start({"--model", "F", "--baud", std::to_string(kBaud), "--pace-input", "--answer-ver"})) return;
    // 63488 bytes is 248 blocks of 256, the count the floor below uses.
    const auto image = sealedHexImage(63488, vorn::check::kCheckModelF);
    const fs::path path = dir / "bench_f.hex";
    std::ofstream(path, std::ios::binary) << writeIntelHex(image);
    const Result r = vornctl({"--port", sim.device(), "--quiet", "flash", path.string()});
    // As the transfer benchmark counts it, plus "ver\n" and the identity line.
    const std::size_t banner = std::string("Download F").size() + 2;
    const std::size_t blocks = 248, frame = 3 + 256, acks = 2;
    // With 248 frames of 259 bytes, 496 ack bytes and a 12-byte banner, the total is 64764 bytes.
    // At 11520 bytes/s that is 5.622 s, and with the 1.9 s of pauses the floor is 7.52 s.
    const std::size_t bytes = 4 + 17 + 3 + blocks * frame + banner + blocks * acks;
    const double pauses = 0.5 + 0.5 + 9 * 0.1;
    report("flash model F hex (248 x 256)", r.seconds, bytes / (kBaud / 10.0) + pauses, 1.3, r.status == 0);
}

// Writes a card file of at least size bytes. The floor counts each line's bytes plus one for the
// ">" in front.
void uploadBench(const fs::path& dir, std::size_t size) {
    constexpr int kBaud = 115200;
    fs::create_directories(dir / "card");
    std::size_t lineBytes = 0;
    {
        std::ofstream card(dir / "card" / "bench.adc", std::ios::binary);
        std::size_t written = 0;
        // i drives the fields: seconds i % 60, minutes i / 60 % 60, hours i / 3600 % 24, day 1 + i
        // / 86400 % 28.
        for (int i = 0; written < size; ++i) {
            char buf[96];
            const int n =
                std::snprintf(buf, sizeof buf, "2024:01:%02d %02d:%02d:%02d\t%d.%d\t%d\r\n", 1 + i / 86400 % 28,
                              i / 3600 % 24, i / 60 % 60, i % 60, i % 1000, i % 7, i * 3 % 4096);
            card.write(buf, n);
            written += static_cast<std::size_t>(n);
            lineBytes += static_cast<std::size_t>(n) + 1;  // and the ">" in front
        }
    }
    SimChild sim;
    // vornsim gets the card directory and runs without --pace-input here.
    if (!sim.start({"--model", "F", "--baud", std::to_string(kBaud), "--card", (dir / "card").string()})) return;
    const Result r =
        vornctl({"--port", sim.device(), "--quiet", "upload", "bench.adc", "-o", (dir / "host.adc").string()});
    const double floor = lineBytes / (kBaud / 10.0);
    // The share of the line rate achieved. For example, a 2.7 s floor over 3.0 s elapsed is 90 %,
    // just passing.
    const double percent = 100.0 * floor / r.seconds;
    std::printf("%-36s %7.3f s  floor %7.3f s  %.1f %% of the line rate (limit >= 90 %%)  %s\n",
                ("upload of " + std::to_string(lineBytes) + " bytes").c_str(), r.seconds, floor, percent,
                r.status == 0 && percent >= 90 ? "ok" : "FAILED");
}

// The same monotonic clock, in ms, that the trace's times use, so the two can be subtracted.
double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Ten runs of "info". Each measures from just before vornctl is spawned to the first byte the
// board receives.
void startupBench(const fs::path& dir) {
    const fs::path trace = dir / "trace.txt";
    SimChild sim;
    if (!sim.start({"--model", "S", "--trace-file", trace.string(), "--answer-ver"})) return;
    double worst = 0, sum = 0;
    constexpr int kRuns = 10;
    for (int i = 0; i < kRuns; ++i) {
        // A fresh mark per run, so firstRx belongs to this run.
        const std::uintmax_t mark = sizeOf(trace);
        const double t0 = monotonicMs();
        vornctl({"--port", sim.device(), "info"});
        const double ms = traceSpan(trace, mark).firstRx - t0;
        worst = std::max(worst, ms);
        sum += ms;
    }
    std::printf("%-36s %7.2f ms mean, %.2f ms worst (limit 20 ms)  %s\n", "start-up to the first byte sent",
                sum / kRuns, worst, worst < 20 ? "ok" : "FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    // The first argument sets the upload size; without one it is 300000 bytes.
    const std::size_t uploadSize = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 300000;
    // The process id keeps concurrent runs apart; the directory is removed at the end.
    const fs::path dir = fs::temp_directory_path() / ("vornctl_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    startupBench(dir);
    configBench(dir, 115200);
    configBench(dir, 9600);
    flashBench(dir);
    uploadBench(dir, uploadSize);
    fs::remove_all(dir);
    return 0;
}
