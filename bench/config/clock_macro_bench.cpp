// Clock and macros benchmark, run by hand:
//   QT_QPA_PLATFORM=offscreen <build>/bench/config/bench_clock_macro [runs]
// 1. "Send date and time at ms=0000" (mode 2), `runs` times (default 100): how long after the
//    PC's second edge the line arrives at the other end of a pseudo-terminal (median, worst), and
//    meanwhile the GUI thread's worst event latency (a 2 ms timer's lateness).
// 2. The Macros page's tick commit with nothing edited: the cost per tick.
#include <QApplication>
#include "bench_display.h"
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "config/clock_setting.h"
#include "config/config_feature.h"
#include "config/macro_page.h"
#include "session/board_session.h"

namespace {

class QuietOutput : public TermOutput {
public:
    void termPutChar(char) override {}
    void termFlush() override {}
    void termMessage(std::string_view) override {}
    void logWrite(char, std::string_view) override {}
};

std::int64_t realtimeNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

double ms(std::int64_t ns) { return ns / 1e6; }

void modeTwo(int runs) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::printf("no pseudo-terminal\n");
        return;
    }
    termios raw{};
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
    QuietOutput out;
    Catalogue texts;
    BoardSession session(PortDescription::serial(ptsname(master), 115200), SessionOptions{out, texts});
    if (session.open(true) != 1) {
        std::printf("cannot open %s\n", session.link.comText.c_str());
        return;
    }
    TermContext ctx = session.context();
    ctx.rx = nullptr;  // no receive thread: the far end reads the lines itself
    ctx.transfer = nullptr;
    ClockSetting clock;
    clock.ctx = &ctx;

    // The far end: the arrival time of every line, in ns after its second's edge.
    std::mutex mutex;
    std::vector<std::int64_t> afterEdge;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        char buffer[256];
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = read(master, buffer, sizeof buffer);
            const std::int64_t now = realtimeNs();
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] == '\n') {
                    std::lock_guard lock(mutex);
                    afterEdge.push_back(now % 1'000'000'000);
                }
        }
    });

    // The GUI thread: a 2 ms timer measures how late events run; the sends start from it.
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(2);
    std::int64_t last = 0, worstGap = 0;
    int sent = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const std::int64_t now = realtimeNs();
        if (last) worstGap = std::max(worstGap, now - last - 2'000'000);
        last = now;
        std::size_t arrived;
        {
            std::lock_guard lock(mutex);
            arrived = afterEdge.size();
        }
        if (!clock.waiting && static_cast<int>(arrived) == sent) {
            if (sent == runs) {
                QCoreApplication::quit();
                return;
            }
            if (sendDateTime(clock, 2) == 1) ++sent;
        }
    });
    probe.start();
    QCoreApplication::exec();
    stop = true;
    reader.join();
    session.stop();
    close(master);

    std::vector<std::int64_t> sorted = afterEdge;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) return;
    std::printf("mode 2, %zu runs: line arrives %.3f ms (median) / %.3f ms (90%%) / %.3f ms (worst) after the "
                "second edge; %zu of them within 5 ms\n",
                sorted.size(), ms(sorted[sorted.size() / 2]), ms(sorted[sorted.size() * 9 / 10]), ms(sorted.back()),
                static_cast<std::size_t>(
                    std::count_if(sorted.begin(), sorted.end(), [](std::int64_t v) { return v <= 5'000'000; })));
    double load[3] = {};
    if (getloadavg(load, 3) > 0) std::printf("load average meanwhile: %.2f\n", load[0]);
    std::printf("GUI worst event latency meanwhile: %.3f ms\n", ms(worstGap));
}

void macroTick() {
    QuietOutput out;
    Catalogue texts;
    TermContext ctx;
    ctx.out = &out;
    ctx.texts = &texts;
    TermFeatureHost host;
    host.ctx = &ctx;
    auto feature = configFeatureCreate(host);
    QWidget window;
    auto* page = static_cast<MacroPage*>(host.pages.at(3)(&window));
    setParameterValue(feature->session.table, "m0", "2209075200,2678400900ms,ad=1s;wt 5");
    page->refresh(true);
    const std::uint64_t writesBefore = feature->session.table.changeCount;
    constexpr int kTicks = 200'000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTicks; ++i)
        for (auto& commit : host.commitEdits) commit(3);
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::printf("macro tick commit, nothing edited: %.0f ns per tick (%d ticks); table writes: %llu\n", ns / kTicks,
                kTicks, static_cast<unsigned long long>(feature->session.table.changeCount - writesBefore));
}

}  // namespace

int main(int argc, char** argv) {
    vorn::bench::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    macroTick();
    modeTwo(runs);
    return 0;
}
