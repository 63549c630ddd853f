// How fast the board simulator is and how exactly it keeps to the line:
//  - the state machine in process (configuration lines, listings, an upload, a boot-loader image),
//    to show that the simulator is never what limits a test; with the flash applet built, a full
//    256 KiB image through the model S ROM monitor (per page: two word writes, an XMODEM page and
//    "G" running the applet on the emulated core);
//  - vornsim as a process: time to its first line, a 1 MB upload paced at 115200 baud and the
//    model S listing at 9600 baud against the time their bytes take on the line, the model F
//    boot-loader image with both directions paced, and the CPU time vornsim spent meanwhile.
//
// Run by hand: bench_boardsim [--no-upload] (from the build folder, or with VORNSIM set); the
// upload alone takes about 100 s.
#include "board.h"
#include "platform/crc16_xmodem.h"
#include "sim_process.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <random>
#include <string>
#include <termios.h>
#include <unistd.h>

#ifdef VORN_HAVE_FLASH_APPLET
#include "transfer/flash_applet.h"
#endif

using namespace vorn::boardsim;
using Clock = std::chrono::steady_clock;

namespace {

// Seconds elapsed since t0 on the steady clock, as a fractional double.
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Appends generated lines until the log reaches the given size, so it may run over by up to one
// line; line i stamps its time as i seconds wrapped to a day, e.g. i = 3661 gives 01:01:01.
std::string makeLog(std::size_t bytes) {
    std::string log;
    for (int i = 0; log.size() < bytes; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "2014:04:09 %02d:%02d:%02d %d.%03d\t%d.%02d\t%d\n", (i / 3600) % 24,
                      (i / 60) % 60, i % 60, i % 17, i % 1000, i % 5, i % 100, i);
        log += line;
    }
    return log;
}

// Drives an in-process Board directly through boardReceive and boardDrain, timing four workloads
// one after another on the same object, which is re-initialised where a card or another model is
// needed.
void benchStateMachine() {
    std::printf("State machine (in process)\n");
    Board board;
    initBoard(board, BoardOptions{});
    const int lines = 100000;
    std::string text = "a3=a*3.8146851,2,l=1; ad=100ms; an=site.adc\n";
    auto t0 = Clock::now();
    for (int i = 0; i < lines; ++i) {
        // Draining after every line keeps output from piling up inside the board between lines.
        boardReceive(board, text);
        boardDrain(board);
    }
    double s = since(t0);
    std::printf("  configuration lines:   %d lines in %.3f s, %.0f lines/s\n", lines, s, lines / s);

    const int listings = 1000;
    std::size_t bytes = 0;
    t0 = Clock::now();
    for (int i = 0; i < listings; ++i) {
        boardReceive(board, "conf\n");
        bytes += boardDrain(board).size();
    }
    s = since(t0);
    std::printf("  model S listing:       %zu bytes, %.1f us each\n", bytes / listings, s / listings * 1e6);

    MemoryCard card;
    // 10 << 20 bytes is 10 MiB of generated log, placed on the in-memory card under the name the
    // up command asks for.
    card.files["big.adc"] = makeLog(10u << 20);
    // Re-initialising with the card pointer is what makes big.adc visible to the upload.
    initBoard(board, BoardOptions{}, &card);
    t0 = Clock::now();
    boardReceive(board, "up big.adc\n");
    // Everything the upload produced is drained at once; its size over the elapsed time gives the
    // rate of line data.
    bytes = boardDrain(board).size();
    s = since(t0);
    std::printf("  upload of 10 MB:       %.3f s, %.0f MB/s of line data\n", s, bytes / s / 1e6);

    BoardOptions f;
    f.model = Model::F;
    initBoard(board, f);
    std::mt19937 rng(1);
    std::string block(256, '\0');
    t0 = Clock::now();
    boardReceive(board, "dl\n");
    // 248 blocks of 256 bytes make 63488 bytes, the 62 KB of the label.
    for (std::uint32_t k = 0; k < 248; ++k) {
        for (char& c : block) c = static_cast<char>(rng());
        std::uint32_t a = k * 256;
        // Each block is preceded by ':' and its address low byte then high byte, e.g. k = 3 gives
        // a = 768, sent as 0x00, 0x03.
        boardReceive(board, std::string{':', static_cast<char>(a & 0xFF), static_cast<char>(a >> 8)});
        boardReceive(board, block);
    }
    boardDrain(board);
    s = since(t0);
    std::printf("  model F image (62 KB): %.2f ms\n", s * 1e3);
}

// Opens the terminal the simulator reported and switches it to raw mode, so bytes pass without
// echo, line editing or CR/LF translation.
int openTerminal(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Reads until the marker appears or timeoutS has elapsed, and returns everything read either way;
// end of file or a read error also stops it.
std::string readUntil(int fd, const std::string& until, double timeoutS = 300) {
    std::string data;
    auto t0 = Clock::now();
    char buf[8192];
    // Only the tail is searched, because each read adds at most 8192 bytes, so a new match must
    // start within the last 8192 plus marker-length bytes; a 1 MB stream is then not rescanned.
    // With 20000 bytes and a 6-byte marker the search starts at 11802.
    while (data.find(until, data.size() > until.size() + 8192 ? data.size() - until.size() - 8192 : 0) ==
               std::string::npos &&
           since(t0) < timeoutS) {
        pollfd p{fd, POLLIN, 0};
        // The 100 ms poll lets the timeout be checked even while nothing arrives.
        if (::poll(&p, 1, 100) <= 0) continue;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    return data;
}

// Sums fields 14 and 15 of /proc/<pid>/stat, the process's user and system time in clock ticks,
// and converts the total to seconds with the tick rate.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 15 && in >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stol(field);
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void benchProcess(bool upload) {
    std::printf("vornsim as a process\n");
    const int starts = 20;
    auto t0 = Clock::now();
    // Each iteration constructs and destroys a SimProcess, so the mean per start covers both.
    for (int i = 0; i < starts; ++i) {
        SimProcess sim({"--model", "S"});
        if (!sim.started()) {
            std::fprintf(stderr, "cannot start %s\n", SimProcess::programPath().c_str());
            std::exit(2);
        }
    }
    std::printf("  start to first line (and stop): %.1f ms\n", since(t0) / starts * 1e3);

    // The card folder is named after this process id, so concurrent runs do not share it.
    auto dir = std::filesystem::temp_directory_path() / ("bench_boardsim_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string log = makeLog(1u << 20);
    std::ofstream(dir / "big.adc", std::ios::binary) << log;
    if (upload) {
        SimProcess sim({"--card", dir.string(), "--baud", "115200"});
        int fd = openTerminal(sim.firstLine());
        // CPU time is sampled before and after, so only vornsim's work during the upload is
        // counted.
        double cpu0 = cpuSeconds(sim.pid());
        t0 = Clock::now();
        ::write(fd, "up big.adc\n", 11);
        std::string data = readUntil(fd, "\r\nok\r\n");
        double s = since(t0);
        double cpu = cpuSeconds(sim.pid()) - cpu0;
        // The floor counts 10 bit times per byte (start, 8 data, stop), which is 11520 bytes a
        // second at 115200 baud, so 1,152,000 bytes take 100 s.
        double floor = static_cast<double>(data.size()) * 10 / 115200;
        std::printf("  1 MB upload at 115200: %zu bytes in %.2f s, floor %.2f s, %.1f %% of line rate, "
                    "vornsim CPU %.2f s (%.1f %%)\n",
                    data.size(), s, floor, floor / s * 100, cpu, cpu / s * 100);
        ::close(fd);
    }
    {
        // A ver request follows the listing; the version reply therefore marks that the whole
        // listing has come out.
        SimProcess sim({"--baud", "9600", "--answer-ver"});
        int fd = openTerminal(sim.firstLine());
        t0 = Clock::now();
        ::write(fd, "conf\nver\n", 9);
        std::string data = readUntil(fd, "\r\nVornLog S v1404\r\n");
        double s = since(t0);
        double floor = static_cast<double>(data.size()) * 10 / 9600;
        std::printf("  model S listing at 9600: %zu bytes in %.2f s, floor %.2f s, ratio %.3f\n", data.size(), s, floor,
                    s / floor);
        ::close(fd);
    }
    {
        // With --pace-input the simulator also paces what it reads, so both directions run at line
        // speed.
        SimProcess sim({"--model", "F", "--baud", "9600", "--pace-input"});
        int fd = openTerminal(sim.firstLine());
        ::write(fd, "dl\n", 3);
        readUntil(fd, "Download F\r\n");
        std::mt19937 rng(2);
        std::string block(256, '\0');
        std::size_t bytes = 0;
        t0 = Clock::now();
        for (std::uint32_t k = 0; k < 248; ++k) {
            std::uint32_t a = k * 256;
            char header[3] = {':', static_cast<char>(a & 0xFF), static_cast<char>(a >> 8)};
            ::write(fd, header, 3);
            // After each header the address high byte is awaited before the block is sent, and
            // after the block its first byte, each with a 10 s limit.
            readUntil(fd, std::string(1, static_cast<char>(a >> 8)), 10);
            for (char& c : block) c = static_cast<char>(rng());
            ::write(fd, block.data(), block.size());
            readUntil(fd, std::string(1, block[0]), 10);
            // Each block counts 261 bytes on the line: 3 of header, 1 byte back, 256 of data and 1
            // byte back.
            bytes += 3 + 1 + 256 + 1;
        }
        double s = since(t0);
        double floor = static_cast<double>(bytes) * 10 / 115200;
        std::printf("  model F image, both directions paced at 115200: %.2f s, floor %.2f s, ratio %.3f\n", s, floor,
                    s / floor);
        ::close(fd);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

#ifdef VORN_HAVE_FLASH_APPLET
// Splits data into 128-byte XMODEM blocks and zero-pads the last one. Each block is SOH (0x01),
// its number, 255 minus that number, the data, then the CRC-16 high byte and low byte; an EOT
// (0x04) ends the stream. Numbers start at 1 and wrap modulo 256 through the char cast, and empty
// input gives only the EOT.
std::string xmodemBlocks(const std::string& data) {
    std::string all;
    for (std::size_t at = 0, n = 1; at < data.size(); at += 128, ++n) {
        std::string block = data.substr(at, 128);
        block.resize(128, '\0');
        std::uint16_t crc = crc16Xmodem(block);
        all += std::string{'\x01', static_cast<char>(n), static_cast<char>(255 - n)} + block;
        all += std::string{static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)};
    }
    return all + '\x04';
}

// Loads the flash applet with an S command at 00201600. For each page it then writes two words,
// sends the page with S to 00201400 and runs the applet with G at the address it was loaded to.
void benchMonitor() {
    Board board;
    initBoard(board, BoardOptions{});
    boardReceive(board, "dl\nsamba\n\x80\x80#");
    boardReceive(board, "S00201600,#");
    boardReceive(board,
                 xmodemBlocks(std::string(reinterpret_cast<const char*>(flashAppletBytes()), flashAppletSize())));
    // The replies to the loading steps are drained and dropped, so the first page's output starts
    // clean.
    boardDrain(board);
    std::mt19937 rng(3);
    std::string page(256, '\0');
    std::size_t acks = 0;
    auto t0 = Clock::now();
    // 1024 pages of 256 bytes make the 256 KiB image.
    for (unsigned p = 0; p < 1024; ++p) {
        for (char& c : page) c = static_cast<char>(rng());
        char w[40];
        // The second word is the page index as eight hex digits, e.g. page 26 gives
        // W00201500,0000001a#.
        std::snprintf(w, sizeof w, "W00201500,%08x#", p);
        boardReceive(board, std::string("W002013FC,00000001#") + w + "S00201400,#");
        boardReceive(board, xmodemBlocks(page));
        boardReceive(board, "G00201600#");
        std::string out = boardDrain(board);
        // A page counts as acknowledged when its output holds the echoed G command followed by an
        // ACK byte (0x06).
        acks += out.find("G00201600#\x06") != std::string::npos;
    }
    double s = since(t0);
    std::printf("  ROM monitor, 1024 pages: %.3f s, %.3f ms a page, %zu acknowledged\n", s, s * 1e3 / 1024, acks);
}
#endif

int main(int argc, char** argv) {
    // The upload runs unless the first argument is exactly --no-upload.
    bool upload = !(argc > 1 && std::string(argv[1]) == "--no-upload");
    benchStateMachine();
#ifdef VORN_HAVE_FLASH_APPLET
    benchMonitor();
#endif
    benchProcess(upload);
    return 0;
}
