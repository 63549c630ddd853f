// Firmware download and data upload against vornsim paced at 115200 baud, each measured against
// its floor: the bytes on the line at baud/10 bytes a second plus the protocol's own fixed pauses.
//
//   transfer_bench [upload-bytes]     (default 1 MB; VORN_BUILD_DIR or VORNSIM locate vornsim)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/line_order.h"
#include "check_values.h"
#include "core/receiver.h"
#include "core/recording_output.h"
#include "core/sim_child.h"
#include "transfer/banner_recognition.h"
#include "transfer/board_link_adapter.h"
#include "transfer/data_upload.h"
#include "transfer/firmware_download.h"
#include "transfer/firmware_image.h"
#include "transfer/test_images.h"
#include "session/board_session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// At 10 bits per byte on the line (start, 8 data, stop), 115200 baud carries 11,520 bytes a
// second.
constexpr int kBaud = 115200;
constexpr double kBytesPerSecond = kBaud / 10.0;

// Members are initialised in declaration order, so link, rx and adapter refer to a session that is
// already built. The destructor stops the session before the simulator it reads from.
struct Session {
    SimChild sim;
    RecordingOutput out;
    Catalogue texts;
    BoardSession session{PortDescription{}, SessionOptions{out, texts}};
    Link& link = session.link;
    Receiver& rx = session.rx;
    BoardLinkAdapter adapter{link, rx};
    DownloadMode mode;
    LocalBoardIdentity board;
    UploadState upload;

    // Wires the upload state and both line subscribers before the session starts, then launches
    // vornsim, opens its device and starts the session. It returns false if the simulator fails to
    // start or portOpen returns anything but 1.
    bool connect(const std::vector<std::string>& args) {
        upload.link = &adapter;
        upload.out = &out;
        upload.texts = &texts;
        // While an upload is active the receiver is switched to capturing.
        upload.activeChanged = [this](bool a) { rx.capturing = a; };
        rx.subscribeLines(
            line_order::kUpload, [this](const std::string& l) { uploadLine(upload, l); }, LineDelivery::Always);
        // Banner recognition is skipped while a file upload runs, so data lines are never taken
        // for a boot banner.
        rx.subscribeLines(
            line_order::kBootBanner, [this](const std::string& l) { recogniseBanner(mode, board, l, "VornLog"); },
            LineDelivery::NotDuringFileUpload);
        if (!sim.start(args)) return false;
        link.comText = sim.device();
        link.baudText = std::to_string(kBaud);
        if (portOpen(link, true) != 1) return false;
        session.start();
        return true;
    }
    ~Session() {
        session.stop();
        sim.stop();
    }
};

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A ratio of 1.000 means the run took exactly its floor.
void report(const char* what, double elapsed, double floor, bool ok) {
    std::printf("%-34s %8.2f s  floor %8.2f s  ratio %.3f  %s\n", what, elapsed, floor, elapsed / floor,
                ok ? "ok" : "FAILED");
}

void downloadBench(const fs::path& dir, const char* model, const std::vector<unsigned char>& image, bool hex) {
    Session s;
    if (!s.connect({"--model", model, "--baud", std::to_string(kBaud), "--pace-input"})) {
        std::printf("vornsim did not start (%s)\n", SimChild::programPath().c_str());
        return;
    }
    // For model "F" this sets the letter 'F' and the banner "VornLog F v1404".
    s.board.set(model[0], std::string("VornLog ") + model + " v1404");
    fs::path path = dir / (hex ? "bench.hex" : "bench.bin");
    std::ofstream(path, std::ios::binary) << (hex ? writeIntelHex(image) : asText(image));

    FirmwareDownload d;
    d.link = &s.adapter;
    d.out = &s.out;
    d.texts = &s.texts;
    d.mode = &s.mode;
    d.board = &s.board;
    auto t0 = Clock::now();
    int ok = downloadImage(d, path.string());
    double elapsed = seconds(t0, Clock::now());

    // Bytes on the line: "dl\n", the banner line, then per block the PC's frame and the board's
    // acknowledgements; binary images end with "go\n". vornsim paces only what the board sends
    // (a pseudo-terminal takes the PC's bytes at once), so the board's share is reported too.
    const std::size_t banner = (hex ? std::string("Download F") : std::string("Download S7")).size() + 2;
    // The binary count rounds up: 63,488 / 256 = 248 blocks, the same as the hex case.
    const std::size_t blocks = hex ? 248 : (image.size() + 255) / 256;
    const std::size_t frame = hex ? 3 + 256 : 1 + 256;
    const std::size_t acks = hex ? 2 : 1;
    // Hex: 3 + 248 x 259 = 64,235 bytes; binary: 3 + 248 x 257 + 3 = 63,742.
    const std::size_t pcBytes = 3 + blocks * frame + (hex ? 0 : 3);
    // Hex: 12 + 248 x 2 = 508 bytes; binary: 13 + 248 = 261.
    const std::size_t boardBytes = banner + blocks * acks;
    // The boot loader's waits after its banner (hex: 500 + 500 ms and nine 100 ms pauses over the
    // first blocks; binary: 1000 ms).
    const double pauses = hex ? 0.5 + 0.5 + 9 * 0.1 : 1.0;
    const char* what = hex ? "model F hex image (248 x 256)" : "model S binary image (248 x 256)";
    // Hex floor: 64,743 / 11,520 + 1.9 is about 7.52 s; binary: 64,003 / 11,520 + 1.0 is about
    // 6.56 s.
    report(what, elapsed, (pcBytes + boardBytes) / kBytesPerSecond + pauses, ok == 1);
    std::printf("  against the paced board side only (%zu bytes + %.1f s pauses): floor %.3f s, ratio %.3f\n",
                boardBytes, pauses, boardBytes / kBytesPerSecond + pauses,
                elapsed / (boardBytes / kBytesPerSecond + pauses));
}

void uploadBench(const fs::path& dir, std::size_t size) {
    fs::create_directories(dir / "card");
    fs::create_directories(dir / "host");
    std::size_t lineBytes = 0;
    int lines = 0;
    {
        std::ofstream card(dir / "card" / "vornlog.adc", std::ios::binary);
        std::size_t written = 0;
        // Writes whole lines until size is reached, so the file can overshoot size by part of its
        // last line.
        for (int i = 0; written < size; ++i) {
            char buf[96];
            // For i = 0 the line is "2024:01:01 00:00:00", a tab, "0.0", a tab, "0", a tab, "0"
            // and CR LF: 29 bytes, and 30 counted on the line. Days run only from 1 to 28.
            int n = std::snprintf(buf, sizeof buf, "2024:%02d:%02d %02d:%02d:%02d\t%d.%d\t%d\t%d\r\n",
                                  1 + i / 2678400 % 12, 1 + i / 86400 % 28, i / 3600 % 24, i / 60 % 60, i % 60,
                                  i % 1000, i % 7, i * 3 % 4096, i % 100);
            card.write(buf, n);
            written += static_cast<std::size_t>(n);
            lineBytes += static_cast<std::size_t>(n) + 1;  // and the ">" in front
            ++lines;
        }
    }
    Session s;
    // This run is started without --pace-input, and a failed start returns without a report.
    if (!s.connect({"--model", "F", "--baud", std::to_string(kBaud), "--card", (dir / "card").string()})) return;
    uploadSetup(s.upload, (dir / "host").string(), "vornlog.adc");
    UploadRequest r;
    r.targetName = r.hostName = "vornlog.adc";
    r.append = false;
    auto t0 = Clock::now();
    if (uploadStart(s.upload, r) != 1) return;
    while (uploadActive(s.upload)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double elapsed = seconds(t0, Clock::now());
    // Success needs exactly one "upload vornlog.adc -> " message and as many received lines as
    // were written to the card.
    bool ok = s.out.count("upload vornlog.adc -> ") == 1 && s.upload.lineCount == lines;
    // The upload's floor has no fixed pauses, only the card lines with their ">" prefixes.
    double floor = lineBytes / kBytesPerSecond;
    report("upload of the data file", elapsed, floor, ok);
    std::printf("  %d lines, %zu bytes on the line: %.0f bytes/s = %.1f %% of the line rate\n", lines, lineBytes,
                lineBytes / elapsed, 100.0 * lineBytes / elapsed / kBytesPerSecond);
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t uploadSize = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    if (!SimChild::available()) {
        std::printf("vornsim not found: set VORN_BUILD_DIR or VORNSIM\n");
        return 1;
    }
    fs::path dir = fs::temp_directory_path() / "transfer_bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::printf("vornsim paced at %d baud (%.0f bytes/s)\n", kBaud, kBytesPerSecond);
    // 63,488 bytes is exactly 248 blocks of 256, matching the block counts used in downloadBench.
    downloadBench(dir, "F", sealedHexImage(63488, static_cast<std::uint16_t>(vorn::check::kCheckModelF)), true);
    downloadBench(dir, "S", sealedBinaryImage(63488, vorn::check::kCheckModelS), false);
    uploadBench(dir, uploadSize);
    fs::remove_all(dir);
    return 0;
}
