// The compile tab under a build that prints fast: a child printing 10,000 lines at once. Measures
// the GUI's worst event latency (the largest lateness of a 5 ms timer while the tab polls) and
// checks that every line went through the output pane.
//
//   compile_bench [lines]     (default 10000; runs offscreen unless QT_QPA_PLATFORM is set)
#include <QApplication>
#include "bench_display.h"
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "transfer/compile_page.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
    vorn::bench::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    Catalogue texts;
    std::map<std::string, std::string> settings{{"CompileDir", "/tmp"}};
    std::string lastProgress;
    CompilePageServices sv;
    sv.texts = &texts;
    sv.settingGet = [&](const std::string& k) { return settings[k]; };
    sv.settingSet = [&](const std::string& k, const std::string& v) { settings[k] = v; };
    sv.programFolder = "/opt/vorn/bin";
    sv.progressText = [&](const std::string& t) { lastProgress = t; };
    CompilePage page(nullptr, sv);
    page.resize(800, 500);
    page.show();
    page.cmdEdit()->setText(qEnvironmentVariableIsSet("BENCH_CMD")
                                ? qEnvironmentVariable("BENCH_CMD")
                                : QStringLiteral("seq -f 'line %g of the build output' 1 %1").arg(lines));

    QElapsedTimer clock;
    qint64 last = -1, worst = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0) worst = std::max(worst, now - last - 5'000'000);
        last = now;
        if (!page.building()) app.quit();
    });
    clock.start();
    page.run();
    probe.start(5);
    app.exec();
    const double seconds = clock.elapsed() / 1000.0;
    const QString pane = page.outputPane()->toPlainText();
    const bool lastShown = pane.endsWith(QStringLiteral("line %1 of the build output\n").arg(lines));
    const std::size_t breaks = page.outputLineBreaks();  // the command's echo and every line
    std::printf("compile tab: %d lines in %.2f s; worst event latency %.1f ms; %zu line breaks through the pane "
                "(expected %d); last line shown: %s; %s\n",
                lines, seconds, worst / 1e6, breaks, lines + 1, lastShown ? "yes" : "no", lastProgress.c_str());
    return worst < 50'000'000 && lastShown && breaks == static_cast<std::size_t>(lines) + 1 ? 0 : 1;
}
