// Inputs plan benchmark: a model F and a model S table with 16 channels, each on an option with
// resistor and jumper marks. Measures the plan composed from the table (the core alone), a screen
// paint of the Plan page (s = 3) into an image, the printed page at 600 dpi written as a PDF (with
// its size) and drawn onto an A4 raster page of the same resolution.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <vector>

#include "bench_display.h"
#include "config/config_line.h"
#include "config/parameter_table.h"
#include "inputs/plan_drawing.h"
#include "inputs/plan_print.h"
#include "inputs/wiring_plan.h"

namespace {

struct Figures {
    double median = 0, max = 0;
};

Figures measure(int rounds, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// A model's table with every one of its plan channels on an option of the installation's file.
PlanSource tableFor(const char* identity, const std::vector<const char*>& values) {
    ParameterTable table;
    setTemplateLanguage(table, 'e');
    applyBoardIdentity(table, identity);
    for (int ch = 0; ch < 16; ++ch)
        parseConfigurationLine(table,
                               "a" + std::to_string(ch) + "=" + values[static_cast<std::size_t>(ch) % values.size()]);
    return planSource(table);
}

}  // namespace

int main(int argc, char** argv) {
    vorn::bench::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const WiringOptions options = loadWiringOptions(std::string(VORN_SOURCE_DIR) + "/terminal/inputs/ainputs.txt", 'e');
    const std::string pdfPath =
        (std::filesystem::temp_directory_path() / ("bench_plan_" + std::to_string(::getpid()) + ".pdf")).string();

    for (auto [name, source] : {std::pair{"F", tableFor("VornLog F v603", {"a1*2+0,1", "d", "c0", "p0"})},
                                std::pair{"S", tableFor("VornLog S v1404", {"k0*0.01,1,d=1", "p0*1,1", "a0", "d"})}}) {
        WiringPlan plan;
        const Figures compose = measure(2000, [&] { plan = composeWiringPlan(options, source, 3, 0, "Conflict"); });
        std::printf("model %s: %zu channels, %zu marks, %zu conflict lines\n", name, plan.channels.size(),
                    plan.marks.size(), plan.conflictLines.size());
        std::printf("  compose (s = 3): median %.3f ms, max %.3f ms\n", compose.median, compose.max);

        QImage screen(890, 600, QImage::Format_RGB32);
        QFont font(QStringLiteral("tahoma"));
        font.setPixelSize(11);
        const Figures paint = measure(200, [&] {
            QPainter p(&screen);
            const WiringPlan shown = composeWiringPlan(options, source, 3, 0, "Conflict");
            paintWiringPlan(p, screen.size(), shown, source.model, 3, 0, font);
        });
        std::printf("  screen paint 890 x 600 (compose + draw): median %.2f ms, max %.2f ms\n", paint.median,
                    paint.max);

        PlanPrintJob job;
        job.options = &options;
        job.source = source;
        job.conflictWord = "Conflict";
        job.fontFace = QStringLiteral("tahoma");
        job.fontSize = 11;
        std::string error;
        const Figures pdf = measure(10, [&] { writePlanPdf(pdfPath, job, error); });
        std::printf("  PDF page at 600 dpi, written whole: median %.1f ms, max %.1f ms, %ju bytes%s\n", pdf.median,
                    pdf.max, static_cast<std::uintmax_t>(std::filesystem::file_size(pdfPath)),
                    error.empty() ? "" : (" error " + error).c_str());

        // An A4 page of 4960 x 7016 pixels, as a 600-dpi printer's page.
        QImage page(4960, 7016, QImage::Format_RGB32);
        page.setDotsPerMeterX(static_cast<int>(600 / 0.0254));
        page.setDotsPerMeterY(static_cast<int>(600 / 0.0254));
        const Figures raster = measure(5, [&] {
            QPainter p(&page);
            font.setPixelSize(66);
            const WiringPlan printed = composeWiringPlan(options, source, 20, 300, "Conflict");
            paintWiringPlan(p, page.size(), printed, source.model, 20, 300, font);
        });
        std::printf("  raster page 4960 x 7016 at 600 dpi: median %.1f ms, max %.1f ms\n", raster.median, raster.max);
    }
    std::filesystem::remove(pdfPath);
    return 0;
}
