// Repaint of the plot over the full period of a loaded file, and zoom loads of windows of 1 % of
// the file at several places.
//   bench_viewer_plot FILE                 one file
//   bench_viewer_plot [--lines N]          generates five shapes of N lines (default 1,000,000) in
//                                          /tmp and measures each: smooth, random walk, white
//                                          noise, flat, sparse with gaps (four columns, a line
//                                          every 10 s)
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <sys/stat.h>

#include "bench_display.h"
#include "loader.h"
#include "plotpainter.h"

using namespace vorn::viewer;
using Clock = std::chrono::steady_clock;

namespace {
// CPU time of this thread in ms: on a shared machine the wall time also counts other programs.
double threadCpuMs() {
    // Only CPU time consumed by this thread counts. The result is tv_sec * 1e3 + tv_nsec / 1e6 ms.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The order matters: int(s), 0 to 4, is part of each generated file's name.
enum class Shape { Smooth, RandomWalk, WhiteNoise, Flat, Sparse };
const char* shapeName(Shape s) {
    switch (s) {
    case Shape::Smooth:
        return "smooth";
    case Shape::RandomWalk:
        return "random walk";
    case Shape::WhiteNoise:
        return "white noise";
    case Shape::Flat:
        return "flat";
    case Shape::Sparse:
        return "sparse with gaps";
    }
    return "?";
}

// Writes N lines "yyyy:mm:dd hh:mm:ss;temp=;v;hum=;v;press=;v;volt=;v", one every 10 s (sparse:
// bursts of 500 lines, a day apart).
bool writeShape(const std::string& path, Shape shape, long long lines) {
    // "wb" truncates any existing file at path.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // A 1 MiB buffer collects the short per-line writes.
    std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
    // The fixed seed makes every file of a given shape and line count identical from run to run.
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double walk[4] = {20, 18, 22, 24};
    const TimeStamp start = toTimeStamp({8, 3, 5, 14, 7, 9, 0});
    static const char* const kNames[] = {"temp", "hum", "press", "volt"};
    std::string line;
    for (long long i = 0; i < lines; ++i) {
        // TimeStamp counts milliseconds here: 10000 is the 10 s step and 86400000 a day.
        TimeStamp t = start + i * 10000;
        // i / 500 picks the day and i % 500 the 10 s step within it. For i = 1234 that is day 2,
        // 2340 s in. Each burst spans 5000 s and is followed by a gap of the rest of the day.
        if (shape == Shape::Sparse) t = start + (i / 500) * 86400000LL + (i % 500) * 10000;
        DateParts p = toDateParts(t);
        char buf[64];
        // The year is printed as 2000 + p.year, so DateParts holds the year as an offset from
        // 2000.
        std::snprintf(buf, sizeof buf, "%04d:%02d:%02d %02d:%02d:%02d", 2000 + p.year, p.month, p.day, p.hour, p.minute,
                      p.second);
        line = buf;
        for (int c = 0; c < 4; ++c) {
            double v = 0;
            switch (shape) {
            case Shape::Smooth:
                // A sine with a period of 200000 lines around 20, amplitude 5; each column is
                // shifted by c radians.
                v = 20 + 5 * std::sin(double(i) * 6.283185307 / 200000.0 + c);
                break;
            case Shape::RandomWalk:
            case Shape::Sparse:
                // Steps of ±0.5 with equal chance. Sparse shares the walk, so only its timestamps
                // differ from RandomWalk.
                walk[c] += unit(rng) < 0.5 ? -0.5 : 0.5;
                // A step past a bound is pushed back 0.5 inside, so 14.5 becomes 15.5 and 26.5
                // becomes 25.5. The walk stays within [15, 26].
                if (walk[c] < 15) walk[c] = 15.5;
                if (walk[c] > 26) walk[c] = 25.5;
                v = walk[c];
                break;
            case Shape::WhiteNoise:
                // Uniform in [15, 26), the same band the walk keeps to.
                v = 15 + 11 * unit(rng);
                break;
            case Shape::Flat:
                v = 21.5;
                break;
            }
            char num[32];
            // Fixed notation with two decimals; 32 characters is ample for values in these ranges.
            auto r = std::to_chars(num, num + sizeof num, v, std::chars_format::fixed, 2);
            line += ';';
            line += kNames[c];
            line += "=;";
            line.append(num, r.ptr);
        }
        line += '\n';
        if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) {
            std::fclose(f);
            return false;
        }
    }
    // fclose flushes the 1 MiB buffer, so its result decides whether the file was written.
    return std::fclose(f) == 0;
}

struct Figures {
    double meanMs = 0, cpuMs = 0, worstMs = 0;
};

// Paints the same view paints times into one 664x363 image. The QPainter is made before the clocks
// start, so only paintPlot is timed. paints must be above zero for the means; callers pass 50.
Figures repaint(const DataFileState& data, const ColumnList& columns, ViewState view, int paints) {
    QImage img(664, 363, QImage::Format_ARGB32_Premultiplied);
    PlotPaintInput in;
    in.data = &data;
    in.columns = &columns;
    PlotPaintResult result;
    Figures f;
    double total = 0, cpu = 0;
    for (int i = 0; i < paints; ++i) {
        QPainter p(&img);
        auto t0 = Clock::now();
        double c0 = threadCpuMs();
        paintPlot(p, img.size(), in, view, result);
        cpu += threadCpuMs() - c0;
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        total += ms;
        f.worstMs = std::max(f.worstMs, ms);
    }
    f.meanMs = total / paints;
    f.cpuMs = cpu / paints;
    return f;
}

// Full-loads path and times repaints of the whole period. With zooms, it also times five 1 % zoom
// loads and a repaint of the last zoomed window. It returns 1 only if the full load fails.
int benchFile(const char* path, bool zooms) {
    Loader loader{LoaderSinks{}};
    if (!loader.fullLoad(path)) return 1;
    DataFileState data = loader.state();
    ColumnList columns = data.columns;
    ViewState view;
    // The view covers the file's full span, as the full-period figure needs.
    view.viewStart = data.fullStart;
    view.viewSpan = data.fullSpan;
    const int paints = 50;
    Figures full = repaint(data, columns, view, paints);
    std::printf("repaint, full period (%lld lines, %d overview slots, 664x363): mean %.2f ms wall, %.2f ms cpu, "
                "worst %.2f ms wall\n",
                static_cast<long long>(data.lineCount), data.overview->count(), full.meanMs, full.cpuMs, full.worstMs);
    if (!zooms) return 0;

    // A 1 % window of first..last. Starts at 5 % to 95 % keep each window inside the data.
    const TimeStamp span = (data.last - data.first) / 100;
    double zoomTotal = 0, zoomWorst = 0, zoomCpu = 0;
    int count = 0;
    for (double at : {0.05, 0.25, 0.5, 0.75, 0.95}) {
        TimeStamp start = data.first + TimeStamp(double(data.last - data.first) * at);
        auto t0 = Clock::now();
        double c0 = threadCpuMs();
        loader.zoomLoad(start, span);
        zoomCpu += threadCpuMs() - c0;
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        zoomTotal += ms;
        zoomWorst = std::max(zoomWorst, ms);
        ++count;
    }
    // The zoom slot count is read after the last zoomLoad, so it describes the window at 95 %.
    std::printf("zoom load, 1 %% window: mean %.2f ms wall, %.2f ms cpu, worst %.2f ms wall (%d zoom slots last)\n",
                zoomTotal / count, zoomCpu / count, zoomWorst, loader.state().zoom->count());

    // A repaint of a zoomed period, drawn from the ZoomTable.
    data = loader.state();
    // Start and span match the last zoomLoad exactly, so the paint can use the table that load
    // just filled.
    view.viewStart = data.first + TimeStamp(double(data.last - data.first) * 0.95);
    view.viewSpan = span;
    Figures zoomed = repaint(data, columns, view, paints);
    std::printf("repaint, zoomed period: mean %.2f ms wall, %.2f ms cpu\n", zoomed.meanMs, zoomed.cpuMs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    vorn::bench::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    // A single argument not starting with "--" is taken as a file and measured with zoom loads.
    if (argc == 2 && std::strncmp(argv[1], "--", 2) != 0) return benchFile(argv[1], true);
    long long lines = 1000000;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--lines")) lines = std::atoll(argv[i + 1]);
    int status = 0;
    for (Shape s : {Shape::Smooth, Shape::RandomWalk, Shape::WhiteNoise, Shape::Flat, Shape::Sparse}) {
        // Line count and shape index name the file, so reruns reuse it without checking what it
        // holds.
        std::string path = "/tmp/vorn-plot-" + std::to_string(lines) + "-" + std::to_string(int(s)) + ".adc";
        struct stat st {};
        // Short-circuit: writeShape runs only when stat finds no file.
        if (::stat(path.c_str(), &st) != 0 && !writeShape(path, s, lines)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%-17s ", shapeName(s));
        // Flushed so the shape name shows while the file loads, before benchFile prints its
        // figures.
        std::fflush(stdout);
        // Zoom loads are measured for the random walk only. Statuses are ORed, so any failed load
        // makes the exit status 1.
        status |= benchFile(path.c_str(), s == Shape::RandomWalk);
    }
    return status;
}
