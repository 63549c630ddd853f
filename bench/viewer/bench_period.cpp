// A wheel notch on a loaded file: the repaint from the slot tables and the zoom load of a 1 %
// period that follows; then printing the full period at 600 dpi to PDF against a full load of the
// same file.   bench_viewer_period PATH [OUT.pdf]
#include <QApplication>

#include "bench_display.h"
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "exporter.h"
#include "loader.h"
#include "period.h"
#include "plotpainter.h"

using namespace vorn::viewer;
using Clock = std::chrono::steady_clock;

namespace {
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_viewer_period FILE [OUT.pdf]\n");
        return 1;
    }
    vorn::bench::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const std::string pdf = argc > 2 ? argv[2] : "/tmp/bench_viewer_period.pdf";
    Loader loader{LoaderSinks{}};
    auto t0 = Clock::now();
    if (!loader.fullLoad(argv[1])) return 1;
    const double fullLoadMs = msSince(t0);
    DataFileState data = loader.state();
    ColumnList columns = data.columns;
    std::printf("full load: %.0f ms (%lld lines)\n", fullLoadMs, static_cast<long long>(data.lineCount));

    QImage img(664, 363, QImage::Format_ARGB32_Premultiplied);
    PlotPaintInput in;
    in.data = &data;
    in.columns = &columns;
    PlotPaintResult result;
    // Wheel notches from the full period, each repainted from the tables.
    ViewState view;
    showAll(view, data.first, data.last);
    double worst = 0, total = 0;
    int notches = 0, remainder = 0;
    for (int i = 0; i < 20; ++i) {
        auto t = Clock::now();
        applyWheel(view, data.first, data.last, remainder, 120);
        QPainter p(&img);
        paintPlot(p, img.size(), in, view, result);
        p.end();
        const double ms = msSince(t);
        worst = std::max(worst, ms);
        total += ms;
        ++notches;
    }
    std::printf("wheel notch + repaint from the tables: mean %.2f ms, worst %.2f ms (%d notches)\n", total / notches,
                worst, notches);

    // The zoom load of a 1 % period at several places.
    const TimeStamp span = (data.last - data.first) / 100;
    double zoomWorst = 0, zoomTotal = 0;
    for (double at : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        auto t = Clock::now();
        loader.zoomLoad(data.first + TimeStamp(double(data.last - data.first) * at), span);
        const double ms = msSince(t);
        zoomWorst = std::max(zoomWorst, ms);
        zoomTotal += ms;
    }
    std::printf("zoom load of 1 %%: mean %.2f ms, worst %.2f ms\n", zoomTotal / 5, zoomWorst);

    // Printing the full period at 600 dpi.
    PrintRequest r;
    r.data = &data;
    r.columns = &columns;
    r.view = view;
    showAll(r.view, data.first, data.last);
    r.view.viewStart = data.fullStart;
    r.view.viewSpan = data.fullSpan;
    r.bareName = QFileInfo(argv[1]).fileName().toStdString();
    t0 = Clock::now();
    std::string error;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(600);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        if (!printPage(printer, r, error)) std::fprintf(stderr, "%s\n", error.c_str());
    }
    const double printMs = msSince(t0);
    std::printf("print of the full period at 600 dpi: %.0f ms (full load %.0f ms), PDF %lld bytes\n", printMs,
                fullLoadMs, static_cast<long long>(QFileInfo(QString::fromStdString(pdf)).size()));
    return 0;
}
