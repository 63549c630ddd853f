// Configuration benchmark, run by hand:
//   VORN_BUILD_DIR=<build> QT_QPA_PLATFORM=offscreen <build>/bench/config/bench_config [--quick]
// 1. Load from board of the full model S configuration, vornsim paced at 115200 and 9600 baud
//    (output and input), from "conf" to the last listing line; floor = bytes on the line / (baud/10).
// 2. Download to board of that configuration, every line answered "Ok"; floor = the bytes both
//    ways (each line must arrive before its "Ok" is sent, and the "Ok" before the next line).
// 3. Rebuilding the grid for all present records (first build, and rebuilds that reuse rows).
// --quick runs only 115200 baud.
#include <QApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "bench_display.h"
#include "config/config_download.h"
#include "config/config_grid_page.h"
#include "config/config_line.h"
#include "config/config_session.h"
#include "config/config_sim_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds elapsed since start on the steady clock.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Drops all output but keeps the last message, which is printed when the download fails; the lock
// guards that string.
class QuietOutput : public TermOutput {
public:
    void termPutChar(char) override {}
    void termFlush() override {}
    void termMessage(std::string_view line) override {
        std::lock_guard lock(mutex);
        last = std::string(line);
    }
    void logWrite(char, std::string_view) override {}
    std::mutex mutex;
    std::string last;
};

// Results for one baud rate; ok stays false unless the load finished and the download returned 1.
struct LinkFigures {
    double loadSeconds = 0, loadFloor = 0;
    double downloadSeconds = 0, downloadFloor = 0;
    std::size_t listingBytes = 0, downloadLines = 0, downloadBytes = 0;
    bool ok = false;
};

// Runs a load and then a download against one paced vornsim model S. The line handler is
// registered before the receiver starts; it feeds each line to the configuration session and
// watches for the end of the listing.
LinkFigures measureAt(int baud) {
    LinkFigures figures;
    QuietOutput out;
    Catalogue texts;
    TermContext ctx;
    ctx.out = &out;
    ctx.texts = &texts;
    ConfigSession session;
    session.ctx = &ctx;
    configSessionStart(session);
    SimulatedBoard board(out, texts, {"--model", "S", "--baud", std::to_string(baud), "--pace-input"});
    if (!board.started()) {
        std::fprintf(stderr, "vornsim did not start (VORN_BUILD_DIR?)\n");
        return figures;
    }
    ctx.link = &board.link;
    ctx.rx = &board.rx;
    std::atomic<std::size_t> bytes{0};
    std::atomic<bool> done{false};
    std::atomic<long long> doneAt{0};
    board.session.subscribeLines(
        line_order::kConfiguration,
        [&](const std::string& line) {
            configBoardLine(session, line);
            // Each line counts its length plus CR LF, so bytes totals the listing as it travelled
            // on the line.
            bytes += line.size() + 2;  // CR LF
            // A uc= record, at the start of a line or after a space, is taken as the last listing
            // line. Its arrival time is stored as clock ticks in an atomic because the handler
            // runs on the receiving side.
            if (line.find(" uc=") != std::string::npos || line.rfind("uc=", 0) == 0) {
                doneAt = Clock::now().time_since_epoch().count();
                done = true;
            }
        },
        LineDelivery::NotDuringFileUpload);
    board.startReceiver();
    const double rate = baud / 10.0;

    // Load from board.
    const auto start = Clock::now();
    configLoadFromBoard(session);
    while (!done && secondsSince(start) < 120) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (!done) return figures;
    // The load time ends at the stored arrival tick, not at the moment the polling loop woke.
    figures.loadSeconds =
        std::chrono::duration<double>(Clock::duration(doneAt.load()) - start.time_since_epoch()).count();
    figures.listingBytes = bytes;
    // Floor: the 5 bytes of "conf\n" plus the listing, at baud/10 bytes a second; at 9600 that is
    // 960 bytes a second, so 9600 bytes give 10 s.
    figures.loadFloor = (std::strlen("conf\n") + figures.listingBytes) / rate;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Download to board.
    const DownloadPlan plan = planDownload(tableSnapshot(session.table));
    figures.downloadLines = plan.lines.size();
    // Each download line costs its text, a line feed and the 4-byte "Ok\r\n" reply, e.g.
    // "ad=100ms" counts 13 bytes.
    for (const auto& line : plan.lines) figures.downloadBytes += line.size() + 1 + std::strlen("Ok\r\n");
    figures.downloadFloor = figures.downloadBytes / rate;
    Receiver& rx = board.rx;
    const auto downloadStart = Clock::now();
    // Each line is sent and its Ok awaited before the next, matching the floor's count of bytes in
    // both directions.
    const int result = configDownload(session, [&rx](std::string_view line) { return sendLineAwaitOk(rx, line); });
    figures.downloadSeconds = secondsSince(downloadStart);
    figures.ok = result == 1;
    if (!figures.ok) std::fprintf(stderr, "download failed: %s\n", out.last.c_str());
    return figures;
}

// Builds its own QApplication, offscreen when there is no display. It times the grid for two
// tables: every model S template record set to 1, then every parameter index filled.
void gridFigures() {
    int argc = 1;
    char name[] = "bench_config";
    char* argv[] = {name, nullptr};
    vorn::bench::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    for (int fill : {0, 1}) {
        ParameterTable table;
        setTemplateLanguage(table, 'e');
        applyBoardIdentity(table, "VornLog S v1404");
        if (fill == 0) {
            // Every record the templates know for model S, as a full listing leaves them.
            for (int i = 0; i < kTemplateUsed; ++i) {
                const auto& id = englishTemplate()[i].id;
                // Template entries with an empty id, or an id starting with a space, are skipped.
                if (id.empty() || id[0] == ' ') continue;
                parseConfigurationLine(table, std::string(id) + "=1");
            }
        } else {
            // Indexes past the templates get made-up names, u followed by the index.
            for (int i = 1; i < kParameterCount; ++i)
                setParameterValue(table,
                                  i < kTemplateUsed ? std::string(englishTemplate()[i].id) : "u" + std::to_string(i),
                                  "v" + std::to_string(i));
        }
        // The page is shown and pending events are processed before timing, so the first build
        // excludes showing the window.
        ConfigGridPage page(table);
        page.resize(680, 400);
        page.show();
        app.processEvents();
        auto start = Clock::now();
        page.rebuild();
        app.processEvents();
        const double first = secondsSince(start);
        double again = 0;
        const int rounds = 10;
        for (int r = 0; r < rounds; ++r) {
            // Changing ad each round gives every rebuild a changed value; each timing includes the
            // event processing it causes.
            setParameterValue(table, "ad", std::to_string(r));
            start = Clock::now();
            page.rebuild();
            app.processEvents();
            again += secondsSince(start);
        }
        std::printf("grid rebuild, %d rows: first build %.1f ms, rebuild %.1f ms (mean of %d)\n", page.rowCount(),
                    first * 1000, again / rounds * 1000, rounds);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    // --quick keeps only 115200 baud; a failed rate is reported and the remaining rates still run,
    // and the grid figures always follow.
    for (int baud : {115200, 9600}) {
        if (quick && baud != 115200) continue;
        const LinkFigures f = measureAt(baud);
        if (!f.ok) {
            std::printf("%d baud: failed\n", baud);
            continue;
        }
        std::printf("%6d baud  load from board: %.3f s, floor %.3f s (%zu bytes), ratio %.2f\n", baud, f.loadSeconds,
                    f.loadFloor, f.listingBytes + 5, f.loadSeconds / f.loadFloor);
        std::printf("%6d baud  download to board: %.3f s, floor %.3f s (%zu lines, %zu bytes), ratio %.2f\n", baud,
                    f.downloadSeconds, f.downloadFloor, f.downloadLines, f.downloadBytes,
                    f.downloadSeconds / f.downloadFloor);
    }
    gridFigures();
    return 0;
}
