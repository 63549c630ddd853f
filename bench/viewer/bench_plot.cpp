// Repaint of the plot over the full period of a loaded file, and zoom loads of windows of 1 % of
// the file at several places.   bench_viewer_plot PATH
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "bench_display.h"
#include "loader.h"
#include "plotpainter.h"

using namespace vorn::viewer;
using Clock = std::chrono::steady_clock;

namespace {
// CPU time of this thread in ms: on a shared machine the wall time also counts other programs.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_viewer_plot FILE\n");
        return 1;
    }
    vorn::bench::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    Loader loader{LoaderSinks{}};
    if (!loader.fullLoad(argv[1])) return 1;
    DataFileState data = loader.state();
    ColumnList columns = data.columns;
    ViewState view;
    view.viewStart = data.fullStart;
    view.viewSpan = data.fullSpan;

    QImage img(664, 363, QImage::Format_ARGB32_Premultiplied);
    PlotPaintInput in;
    in.data = &data;
    in.columns = &columns;
    PlotPaintResult result;
    const int paints = 50;
    double worst = 0, total = 0, cpu = 0;
    for (int i = 0; i < paints; ++i) {
        QPainter p(&img);
        auto t0 = Clock::now();
        double c0 = threadCpuMs();
        paintPlot(p, img.size(), in, view, result);
        cpu += threadCpuMs() - c0;
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        total += ms;
        worst = std::max(worst, ms);
    }
    std::printf("repaint, full period (%d overview slots, 664x363): mean %.2f ms wall, %.2f ms cpu, worst %.2f ms wall\n",
                data.overview->count(), total / paints, cpu / paints, worst);

    const TimeStamp span = (data.last - data.first) / 100;
    double zoomTotal = 0, zoomWorst = 0, zoomCpu = 0;
    int zooms = 0;
    for (double at : {0.05, 0.25, 0.5, 0.75, 0.95}) {
        TimeStamp start = data.first + TimeStamp(double(data.last - data.first) * at);
        auto t0 = Clock::now();
        double c0 = threadCpuMs();
        loader.zoomLoad(start, span);
        zoomCpu += threadCpuMs() - c0;
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        zoomTotal += ms;
        zoomWorst = std::max(zoomWorst, ms);
        ++zooms;
    }
    std::printf("zoom load, 1 %% window: mean %.2f ms wall, %.2f ms cpu, worst %.2f ms wall (%d zoom slots last)\n",
                zoomTotal / zooms, zoomCpu / zooms, zoomWorst, loader.state().zoom->count());

    // A repaint of a zoomed period, drawn from the ZoomTable.
    data = loader.state();
    view.viewStart = data.first + TimeStamp(double(data.last - data.first) * 0.95);
    view.viewSpan = span;
    total = 0;
    cpu = 0;
    for (int i = 0; i < paints; ++i) {
        QPainter p(&img);
        auto t0 = Clock::now();
        double c0 = threadCpuMs();
        paintPlot(p, img.size(), in, view, result);
        cpu += threadCpuMs() - c0;
        total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    std::printf("repaint, zoomed period: mean %.2f ms wall, %.2f ms cpu\n", total / paints, cpu / paints);
    return 0;
}
