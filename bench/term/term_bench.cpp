// Streams board lines into a running VornTerm (through a pseudo-terminal, the receive thread, the
// terminal view and the log) at 115200 baud and at 1 MB/s, and reports the bytes per second that
// reach the view, whether every line reached the log, and the worst delay of an event posted to
// the GUI thread meanwhile. Also reports the time from start to the first painted main window.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "bench_display.h"
#include "core/main_window.h"
#include "core/receiver.h"
#include "app/vornterm_app.h"
#include "platform/pty_pair.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(o, e);
    }
};

std::string boardLine(long n) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "t=%08ld a0=%5ld a1=%5ld a2=%5ld a3=%5ld d=0x%04lx ok\r\n", n, n % 4096,
                  (n * 7) % 4096, (n * 13) % 4096, (n * 31) % 4096, n & 0xffff);
    return buffer;
}

struct RunResult {
    double seconds = 0;
    std::uint64_t bytesSent = 0;
    std::uint64_t viewBytes = 0;
    long linesSent = 0;
    long linesLogged = 0;
    double worstLatencyMs = 0;
};

RunResult stream(int bytesPerSecond, double seconds, bool direct) {
    RunResult r;
    const fs::path dir = fs::temp_directory_path() /
                         ("vorn_term_bench_" + std::to_string(::getpid()) + "_" + std::to_string(bytesPerSecond));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "VornTerm.ini") << "log=1\n";
    auto pty = PtyPair::open();
    if (!pty) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        std::exit(1);
    }
    VornTermOptions options;
    options.workDir = dir.string();
    if (!direct) options.port = pty->slavePath();
    options.baud = "115200";
    r.linesSent = 0;
    {
        VornTermApp app(options);
        app.window().show();
        // Let the first layout and paint pass before anything is measured.
        QElapsedTimer warm;
        warm.start();
        while (warm.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 5);
        const std::uint64_t viewStart = app.view.snapshot().appended;

        // The board: writes lines paced to bytesPerSecond in 10 ms slices. With direct set, the
        // lines go straight into the receive path (no port), as fast as it takes them.
        std::atomic<bool> stop{false};
        std::atomic<bool> boardDone{false};
        std::atomic<std::uint64_t> sent{0};
        std::atomic<long> lines{0};
        std::thread board([&] {
            const auto start = Clock::now();
            long n = 0;
            std::string pending;
            while (!stop) {
                if (direct) {
                    for (int k = 0; k < 20; ++k) {
                        const std::string line = boardLine(n++);
                        for (char c : line) receiverHandleByte(app.rx, static_cast<unsigned char>(c));
                        sent += line.size();
                    }
                    app.view.termFlush();
                    lines = n;
                    continue;
                }
                const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
                const std::uint64_t due = static_cast<std::uint64_t>(elapsed * bytesPerSecond);
                while (sent + pending.size() < due) pending += boardLine(n++);
                // A board on a full line waits: what the port does not take now stays pending.
                while (!pending.empty()) {
                    const ssize_t w = ::write(pty->masterFd(), pending.data(), pending.size());
                    if (w <= 0) break;
                    sent += static_cast<std::uint64_t>(w);
                    lines += static_cast<long>(std::count(pending.begin(), pending.begin() + w, '\n'));
                    pending.erase(0, static_cast<std::size_t>(w));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            boardDone = true;
        });

        // The probe: posts an event to the GUI thread every 5 ms and records how late it ran.
        std::atomic<double> worst{0};
        std::atomic<bool> probeStop{false};
        std::thread probe([&] {
            while (!probeStop) {
                const auto posted = Clock::now();
                QMetaObject::invokeMethod(
                    &app.window(),
                    [posted, &worst] {
                        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - posted).count();
                        double w = worst.load();
                        while (ms > w && !worst.compare_exchange_weak(w, ms)) {
                        }
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });

        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < seconds * 1000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        r.viewBytes = app.view.snapshot().appended - viewStart;
        r.seconds = timer.elapsed() / 1000.0;
        stop = true;
        while (!boardDone) QApplication::processEvents(QEventLoop::AllEvents, 5);
        board.join();
        probeStop = true;
        probe.join();
        r.worstLatencyMs = worst;
        r.bytesSent = sent;
        r.linesSent = lines;
        // Let the receive thread drain what is still on its way before the log is counted.
        QElapsedTimer drain;
        drain.start();
        std::uint64_t last = 0;
        while (drain.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            const std::uint64_t now = app.view.snapshot().appended;
            if (now == last && drain.elapsed() > 500) break;
            last = now;
            QThread::msleep(100);
        }
        app.shutdown();
    }
    std::ifstream log(dir / "VornTerm.log");
    std::string line;
    while (std::getline(log, line))
        if (line.find(" ok") != std::string::npos) ++r.linesLogged;
    fs::remove_all(dir);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const auto processStart = Clock::now();
    vorn::bench::useOffscreenWithoutDisplay();
    QApplication application(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;

    {
        const fs::path dir = fs::temp_directory_path() / ("vorn_term_bench_start_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        VornTermOptions options;
        options.workDir = dir.string();
        VornTermApp app(options);
        PaintWatch watch;
        app.window().installEventFilter(&watch);
        app.window().show();
        while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
        std::printf("start-up to first painted main window: %.1f ms (platform %s)\n", ms,
                    qPrintable(QApplication::platformName()));
        app.shutdown();
        fs::remove_all(dir);
    }

    struct Run {
        const char* name;
        int rate;
        bool direct;
    };
    for (const Run& run : {Run{"pty 115200 baud", 11520, false}, Run{"pty 1 MB/s", 1000000, false},
                           Run{"receive path alone, unpaced", 0, true}}) {
        const RunResult r = stream(run.rate, seconds, run.direct);
        std::printf("%-28s: sent %9llu bytes (%6ld lines) in %.1f s, view took %8.0f B/s, log has %ld/%ld lines, "
                    "worst GUI event latency %.1f ms\n",
                    run.name, static_cast<unsigned long long>(r.bytesSent), r.linesSent, r.seconds,
                    r.viewBytes / r.seconds, r.linesLogged, r.linesSent, r.worstLatencyMs);
    }
    return 0;
}
