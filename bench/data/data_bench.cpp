// Data page benchmark.
//
// Value age: the board (vorn_boardsim's state machine, model S) sends its answers over a line of
// the given baud rate (baud / 10 bytes a second, pauses as the board asks for them) in virtual
// time; the PC side cuts lines, stores them with the page's parser and polls with the page's
// pacing on 100 ms ticks. The age of a channel's shown value is the time since the board measured
// it (the poll's arrival plus 200 ms per line; the start of sending when that is earlier), so
// answers queued behind each other on a slow line count their waiting; the worst age over the run is reported, once
// with the paced poll and once polling blindly every 1.1 s (what the paced poll avoids).
//
// Painting: 200 rows of the history view per frame, each into a row-sized image.
//
// Latency: the Inputs page with 200 channels shows the Data page in the history view while a
// thread stores five value lines of 200 channels a second the way the receive thread does; a
// 10 ms timer measures how late the GUI thread's events run.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "bench_display.h"
#include "board.h"
#include "config/config_feature.h"
#include "config/config_line.h"
#include "inputs/channel_page.h"
#include "inputs/data_page.h"
#include "inputs/inputs_feature.h"
#include "inputs/data_poll.h"
#include "inputs/data_rows_paint.h"
#include "inputs/online_values.h"

namespace bs = vorn::boardsim;

namespace {

struct AgeResult {
    double worstAgeMs = 0;
    double meanAgeMs = 0;
    int polls = 0;
    long lines = 0;
    std::size_t lineBytes = 0;  // the length of a value line
    int linesPerPoll = 0;       // what the paced poll asks for at the end
};

AgeResult valueAge(int baud, int channels, bool paced, std::int64_t runMs) {
    bs::BoardOptions options;
    options.model = bs::Model::S;
    options.wave = true;
    bs::Board board;
    bs::initBoard(board, options, nullptr);
    board.hostTimeMs = 0;
    for (int ch = 0; ch < 256; ++ch) {
        const std::string def = ch < channels ? "a*2+0,1" : "-";
        bs::boardReceive(board, "a" + std::to_string(ch) + "=" + def + "\n");
    }
    bs::boardDrain(board);

    auto store = std::make_unique<OnlineValues>();
    resetOnlineValues(*store, 'S');
    DataPoll poll;
    poll.bytesPerSecond = baud / 10;
    poll.expectedLineBytes = expectedValueLineBytes(channels);
    const double bytesPerMs = baud / 10.0 / 1000.0;
    double budget = 0;
    std::int64_t pauseUntil = 0;
    bs::OutChunk chunk;
    std::string pending;           // data of the current chunk not yet on the line
    std::string line;              // the PC's line being received
    std::int64_t lineStart = -1;   // when the board began to send it
    std::int64_t shownStart = -1;  // start of the line whose values are shown
    struct Command {
        std::string text;
        int lines;
    };
    std::deque<std::pair<std::int64_t, Command>> commands;  // reach the board at .first
    std::deque<std::int64_t> produced;                      // the time each line queued on the board stands for
    AgeResult r;
    double ageSum = 0;
    long ageCount = 0;
    for (std::int64_t t = 0; t < runMs; ++t) {
        board.hostTimeMs = t;
        while (!commands.empty() && commands.front().first <= t) {
            bs::boardReceive(board, commands.front().second.text);
            // The board measures each line the poll asks for when it is due, 200 ms apart.
            for (int i = 0; i < commands.front().second.lines; ++i) produced.push_back(t + 200 * i);
            commands.pop_front();
        }
        budget = std::min(budget + bytesPerMs, 64.0);
        while (t >= pauseUntil && budget >= 1) {
            if (pending.empty()) {
                if (!bs::boardNextChunk(board, 4096, chunk)) break;
                if (chunk.kind == bs::OutChunk::Kind::Pause) {
                    pauseUntil = t + chunk.value;
                    break;
                }
                if (chunk.kind != bs::OutChunk::Kind::Data) continue;
                pending = chunk.data;
            }
            const char c = pending.front();
            pending.erase(pending.begin());
            budget -= 1;
            if (lineStart < 0) lineStart = t;
            if (c == '\r') continue;
            if (c != '\n') {
                line += c;
                continue;
            }
            if (!storeDataLine(*store, line, t).empty()) {
                shownStart = produced.empty() ? lineStart : std::min(lineStart, produced.front());
                if (!produced.empty()) produced.pop_front();
                ++r.lines;
            }
            line.clear();
            lineStart = -1;
        }
        if (t % 100 == 0) {
            if (shownStart >= 0) {
                const double age = static_cast<double>(t - shownStart);
                r.worstAgeMs = std::max(r.worstAgeMs, age);
                ageSum += age;
                ++ageCount;
            }
            bool due = false;
            if (paced) {
                due = pollTick(poll, arrivalsOf(*store), t);
            } else {
                due = ++poll.ticks > kPollTicks;
            }
            if (due) {
                // The paced poll asks for the lines the line carries; the blind one always for five.
                const int lines = paced ? pollLineCount(poll, 'S') : pollLines('S');
                const std::string command = pollCommand('S', lines) + "\n";
                pollSent(poll, 'S', t);
                ++r.polls;
                commands.emplace_back(t + static_cast<std::int64_t>(command.size() / bytesPerMs),
                                      Command{command, lines});
            }
        }
    }
    r.meanAgeMs = ageCount ? ageSum / static_cast<double>(ageCount) : 0;
    r.lineBytes = arrivalsOf(*store).lastBytes;
    r.linesPerPoll = paced ? pollLineCount(poll, 'S') : pollLines('S');
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::int64_t runMs = argc > 1 ? std::atoll(argv[1]) * 1000 : 300000;
    std::printf("value age over %lld s of simulated line, model S, poll \"a N,200\" (paced: N fits the line)\n",
                static_cast<long long>(runMs / 1000));
    std::printf("%8s %9s | %-40s | %-34s | %s\n", "baud", "channels", "paced poll: N, worst / mean age, polls",
                "blind 1.1 s poll: worst / mean, polls", "bound: 2 lines + 1.1 s");
    for (int baud : {9600, 115200})
        for (int channels : {8, 16, 200}) {
            const AgeResult p = valueAge(baud, channels, true, runMs);
            const AgeResult b = valueAge(baud, channels, false, runMs);
            const double lineMs = static_cast<double>(p.lineBytes) * 10000.0 / baud;
            const double bound = 2 * lineMs + static_cast<double>(kPollIntervalMs);
            std::printf("%8d %9d | N=%d %8.0f ms %8.0f ms %6d     | %8.0f ms %8.0f ms %6d     | %6.0f ms %s\n", baud,
                        channels, p.linesPerPoll, p.worstAgeMs, p.meanAgeMs, p.polls, b.worstAgeMs, b.meanAgeMs,
                        b.polls, bound, p.worstAgeMs <= bound ? "within" : "EXCEEDED");
        }

    vorn::bench::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    std::vector<ChannelSamples> rows(200);
    for (int k = 0; k < 200; ++k) {
        ChannelSamples& s = rows[static_cast<std::size_t>(k)];
        s.colour = defaultColour(k);
        s.scaleMin = 0;
        s.scaleMax = 1225;
        s.value = 600;
        for (int i = 0; i < kHistoryLength; ++i)
            if (i % 17 != 0)
                s.secondHistory[static_cast<std::size_t>(i)] = static_cast<float>(600 + 500 * std::sin(i * 0.1 + k));
    }
    const QSize rowSize(1000, rowHeight(ViewKind::HistorySeconds));
    // Each row paints into its own row-sized surface, as a row widget does on the screen.
    QImage image(rowSize, QImage::Format_RGB32);
    std::vector<double> frames, cpuFrames;
    auto cpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
    };
    const char* only = std::getenv("DATA_BENCH_ITEM");  // profile one item: history, scale, level
    for (int frame = 0; frame < 30; ++frame) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuMs();
        for (int k = 0; k < 200; ++k) {
            QPainter p(&image);
            const ChannelSamples& s = rows[static_cast<std::size_t>(k)];
            if (!only) paintDataRow(p, rowSize, s, ViewKind::HistorySeconds, 1000 + frame, "a");
            else if (std::string(only) == "history")
                paintHistory(p, QSize(700, 62), s, false, 1000 + frame);
            else if (std::string(only) == "scale")
                paintVerticalScale(p, QSize(60, 62), s.scaleMin, s.scaleMax);
            else
                paintLevel(p, QSize(18, 62), s);
        }
        frames.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        cpuFrames.push_back(cpuMs() - cpuStart);
    }
    // The first frame loads fonts; the CPU time tells the cost on a machine shared with others.
    std::printf("painting 200 history rows of %dx%d: median %.2f ms (CPU %.2f ms), max %.2f ms per frame "
                "(target < 16 ms)\n",
                rowSize.width(), rowSize.height(), median(frames), median(cpuFrames),
                *std::max_element(frames.begin() + 1, frames.end()));

    // GUI latency while values stream.
    Catalogue texts;
    TermContext ctx;
    ctx.texts = &texts;
    TermFeatureHost host;
    host.ctx = &ctx;
    auto config = configFeatureCreate(host);
    auto inputs = inputsFeatureCreate(host, *config, {});
    ParameterTable& table = config->session.table;
    applyBoardIdentity(table, "VornLog S v1404");
    for (int ch = 0; ch < 200; ++ch) parseConfigurationLine(table, "a" + std::to_string(ch) + "=a*2,1,l=0");
    QWidget window;
    window.resize(1100, 800);
    auto* page = static_cast<InputsPage*>(host.pages.at(2)(&window));
    page->setGeometry(0, 25, 1100, 770);
    window.show();
    page->rebuildChannelTabs(true);
    page->selectPage(kInputsDataPage);
    app.processEvents();
    DataPage* data = inputs->dataPage;
    data->setViewKind(ViewKind::HistorySeconds);
    app.processEvents();
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        int n = 0;
        while (!stop.load()) {
            std::string line;
            for (int ch = 0; ch < 200; ++ch) {
                const long raw = 3932160 + static_cast<long>(3000000 * std::sin(n * 0.05 + ch));
                line += " a" + std::to_string(ch) + ": " + std::to_string(raw) + " 600.00 =" + std::to_string(raw / 5);
            }
            const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
            std::vector<int> channels = storeDataLine(*inputs->online, line, now);
            QMetaObject::invokeMethod(
                data, [data, channels] { data->valuesArrived(channels); }, Qt::QueuedConnection);
            ++n;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const int seconds = 10;
    double worst = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed();
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, static_cast<double>(now - last - 10));
        last = now;
        if (now > seconds * 1000) app.quit();
    });
    probe.start(10);
    const double cpuStart = cpuMs();
    app.exec();
    const double cpu = cpuMs() - cpuStart;
    stop = true;
    feeder.join();
    std::printf("GUI with 200 history rows, 5 lines of 200 values a second for %d s: worst event latency %.0f ms "
                "(target < 50 ms), GUI thread CPU %.1f %%\n",
                seconds, worst, cpu / (seconds * 10.0));
    return 0;
}
