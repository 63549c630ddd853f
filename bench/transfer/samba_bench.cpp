// The ROM-monitor download of a full 256 KiB image against vornsim paced at 115200 baud both ways
// (--pace-input), measured against its floor: the PC's bytes on the line at baud/10 bytes a second
// plus the download's fixed waits. The time of each page shows that no page waits a fixed time.
//
//   samba_bench [bytes] [--no-echo]   (default 262144; VORN_BUILD_DIR or VORNSIM locate vornsim)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "core/receiver.h"
#include "core/recording_output.h"
#include "core/sim_child.h"
#include "transfer/board_link_adapter.h"
#include "transfer/flash_applet.h"
#include "transfer/samba_download.h"
#include "session/board_session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBaud = 115200;
constexpr double kBytesPerSecond = kBaud / 10.0;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The link of the benchmark, timing each step: from one write to the next, by what was written.
class StepTimer : public TransferLink {
public:
    explicit StepTimer(TransferLink& inner) : inner_(inner) {}
    struct Step {
        double ms = 0;
        std::size_t count = 0;
        std::size_t bytes = 0;
    };
    std::map<std::string, Step> steps;

    int write(const char* data, std::size_t length) override {
        close();
        std::string kind;
        if (length == 133 && data[0] == 1) kind = "XMODEM block";
        else if (length == 1 && data[0] == 4)
            kind = "EOT";
        else if (length > 0 && (data[0] == 'W' || data[0] == 'w' || data[0] == 'S' || data[0] == 'G'))
            kind = std::string(data, data[0] == 'G' || data[0] == 'S' ? length : 1) + " ...";
        else
            kind = "other";
        if (data[0] == 'w') kind = "w (flash status)";
        if (data[0] == 'W') kind = "W (word write)";
        current_ = kind;
        bytes_ = length;
        start_ = Clock::now();
        return inner_.write(data, length);
    }
    void close() {
        if (current_.empty()) return;
        Step& s = steps[current_];
        s.ms += seconds(start_, Clock::now()) * 1000.0;
        ++s.count;
        s.bytes += bytes_;
        current_.clear();
    }
    int writeText(std::string_view text) override { return write(text.data(), text.size()); }
    int readByte(int timeoutMs) override { return inner_.readByte(timeoutMs); }
    void pushBack(unsigned char byte) override { inner_.pushBack(byte); }
    int setBaud(int baud) override { return inner_.setBaud(baud); }
    int baud() const override { return inner_.baud(); }
    bool isOpen() const override { return inner_.isOpen(); }
    bool isNetwork() const override { return inner_.isNetwork(); }
    void sendCommand(std::string_view text) override { inner_.sendCommand(text); }
    bool takeLink() override { return inner_.takeLink(); }
    void giveLink() override { inner_.giveLink(); }

private:
    TransferLink& inner_;
    std::string current_;
    std::size_t bytes_ = 0;
    Clock::time_point start_;
};

}  // namespace

int main(int argc, char** argv) {
    std::size_t size = 262144;
    bool echo = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-echo") == 0) echo = false;
        else
            size = std::strtoul(argv[i], nullptr, 10);
    }
    if (!SimChild::available() || !SimChild::offers("--monitor-no-echo")) {
        std::printf("vornsim with a ROM monitor not found: set VORN_BUILD_DIR or VORNSIM\n");
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / "samba_bench";
    fs::remove_all(dir);
    fs::create_directories(dir);

    SimChild sim;
    RecordingOutput out;
    Catalogue texts;
    BoardSession session(PortDescription{}, SessionOptions{out, texts});
    Link& link = session.link;
    Receiver& rx = session.rx;
    std::vector<std::string> args = {"--model", "S", "--baud", std::to_string(kBaud), "--pace-input"};
    if (!echo) args.push_back("--monitor-no-echo");
    if (!sim.start(args)) {
        std::printf("vornsim did not start (%s)\n", SimChild::programPath().c_str());
        return 1;
    }
    link.comText = sim.device();
    link.baudText = std::to_string(kBaud);
    if (portOpen(link, false) != 1) return 1;
    session.start();
    BoardLinkAdapter board(link, rx);
    StepTimer adapter(board);

    std::vector<unsigned char> image(size);
    for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<unsigned char>(i * 131 + i / 256);

    std::vector<Clock::time_point> marks;
    SambaDownload d;
    d.link = &adapter;
    d.out = &out;
    d.texts = &texts;
    d.progress = [&](const std::string&) { marks.push_back(Clock::now()); };
    const auto t0 = Clock::now();
    const int ok = sambaDownloadImage(d, image);
    const double elapsed = seconds(t0, Clock::now());

    // The PC's bytes: the hand-over ("\n", "dl\n", "samba\n", two baud detections), the flash mode,
    // the applet (9 blocks and EOT), per page two word writes, "S00201400,#", two blocks, EOT and
    // "G00201600#", then the flash status reads, the boot bit and the reset.
    const std::size_t pages = (size + 255) / 256;
    const std::size_t appletBlocks = (flashAppletSize() + 127) / 128;
    const std::size_t perPage = 19 + 19 + 11 + 2 * 133 + 1 + 10;
    const std::size_t pcBytes = 1 + 3 + 6 + 6 + 19 + 11 + appletBlocks * 133 + 1 + pages * perPage + 12 + 19 + 12 + 19;
    // Fixed waits: two baud detections (3 x 100 ms each), 200 + 800 + 800 ms of the hand-over, and
    // one quiet read (100 ms) after the second detection.
    const double waits = 0.6 + 1.8 + 0.1;
    const double floor = pcBytes / kBytesPerSecond + waits;
    std::printf("vornsim paced at %d baud both ways (%.0f bytes/s), monitor echo %s\n", kBaud, kBytesPerSecond,
                echo ? "on" : "off");
    std::printf("%zu bytes, %zu pages: %.2f s  floor %.2f s (%zu PC bytes + %.1f s waits)  ratio %.3f  %s\n", size,
                pages, elapsed, floor, pcBytes, waits, elapsed / floor, ok == 1 ? "ok" : "FAILED");
    // vornsim lets an answer leave only after the question's last byte would have arrived, so the
    // echo and the prompts follow the PC's bytes instead of overlapping them as on a real line: the
    // floor of that model counts the board's bytes of each page too (echo, four prompts, "C", three
    // ACKs and the applet's 0x06).
    const std::size_t boardPerPage = (echo ? 19 + 19 + 11 + 10 : 0) + 4 * 3 + 1 + 3 + 1;
    const double modelFloor = floor + pages * boardPerPage / kBytesPerSecond;
    std::printf("against the simulator's model (%zu board bytes a page after the PC's): floor %.2f s  ratio %.3f\n",
                boardPerPage, modelFloor, elapsed / modelFloor);
    if (marks.size() > 2) {
        std::vector<double> per;
        for (std::size_t i = 2; i < marks.size(); ++i) per.push_back(seconds(marks[i - 1], marks[i]) * 1000.0);
        std::sort(per.begin(), per.end());
        std::printf("per page: median %.1f ms, 90th percentile %.1f ms, max %.1f ms (the line's floor %.1f ms)\n",
                    per[per.size() / 2], per[per.size() * 9 / 10], per.back(), perPage / kBytesPerSecond * 1000.0);
    }
    adapter.close();
    std::printf("per step (from its write to the next write; the line's own time in brackets):\n");
    for (const auto& [kind, step] : adapter.steps)
        if (step.count >= pages)
            std::printf("  %-18s x%-5zu mean %6.2f ms  (%5.2f ms)\n", kind.c_str(), step.count, step.ms / step.count,
                        step.bytes / static_cast<double>(step.count) / kBytesPerSecond * 1000.0);
    if (ok != 1)
        for (const std::string& m : out.messages()) std::printf("  %s\n", m.c_str());
    session.stop();
    sim.stop();
    fs::remove_all(dir);
    return ok == 1 ? 0 : 1;
}
