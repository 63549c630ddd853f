// Analogue inputs benchmark: a model S table with 200 channels present; the inner tabs rebuilt
// (200 channels, Plan, Data), the tick's commit with a channel page shown, and the model F
// calibration table made and written (65536 lines).
#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "bench_display.h"
#include "config/config_feature.h"
#include "inputs/calibration.h"
#include "inputs/channel_page.h"
#include "inputs/inputs_feature.h"

namespace {

// The vector must not be empty. For an even count this returns the upper of the two middle values,
// for example element 10 of 20 rounds.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    vorn::bench::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    Catalogue texts;
    TermContext ctx;
    ctx.texts = &texts;
    TermFeatureHost host;
    host.ctx = &ctx;
    auto config = configFeatureCreate(host);
    // The wiring options are loaded from the inputs file in the source tree, which the Plan tab
    // needs.
    auto inputs = inputsFeatureCreate(
        host, *config, loadWiringOptions(std::string(VORN_SOURCE_DIR) + "/terminal/inputs/ainputs.txt", 'e'));
    ParameterTable& table = config->session.table;
    applyBoardIdentity(table, "VornLog S v1404");
    // Each of the 200 channels gets its own name, T0 to T199.
    for (int ch = 0; ch < 200; ++ch)
        parseConfigurationLine(table,
                               "a" + std::to_string(ch) + "=k1*1.5+20,1<100>900,n=T" + std::to_string(ch) + ",l=0");
    QWidget window;
    window.resize(1000, 700);
    auto* page = static_cast<InputsPage*>(host.pages.at(kInputsTab)(&window));
    page->setGeometry(0, 25, 1000, 650);
    window.show();
    app.processEvents();

    std::vector<double> rebuild;
    // Events are processed outside the timed span, so each rebuild is measured without the
    // painting it triggers.
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        page->rebuildChannelTabs(true);
        rebuild.push_back(t.nsecsElapsed() / 1e6);
        app.processEvents();
    }
    std::printf("tabs: %d; rebuild median %.2f ms, max %.2f ms (limit 100 ms)\n", page->tabs()->count(),
                median(rebuild), *std::max_element(rebuild.begin(), rebuild.end()));

    // This selects the tab for channel a17, as the later report states.
    page->selectPage(17);
    app.processEvents();
    std::vector<double> tick;
    // Timed in microseconds, because a single commit is far shorter than a rebuild.
    for (int i = 0; i < 2000; ++i) {
        QElapsedTimer t;
        t.start();
        page->commitEdits();
        tick.push_back(t.nsecsElapsed() / 1e3);
    }
    std::printf("editor shows %s, definition %s\n", page->text(700).toStdString().c_str(),
                page->composedDefinition().c_str());
    std::printf("tick commit with a0..a199, channel a17 shown: median %.1f us, max %.1f us\n", median(tick),
                *std::max_element(tick.begin(), tick.end()));

    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_table_" + std::to_string(::getpid()) + ".txt")).string();
    ChannelOperation op;
    op.multiplier = 0.38146973f;
    op.decimals = 1;
    std::vector<double> exportMs;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        // Every round rewrites the same file. A failed export is reported but still timed and
        // counted.
        if (!exportCalibrationTable(path, {'F', 'a', 0}, op, "Raw\tmV\tValue")) std::printf("export failed\n");
        exportMs.push_back(t.nsecsElapsed() / 1e6);
    }
    // The file is removed before the figures are printed, whether or not the exports succeeded.
    std::filesystem::remove(path);
    std::printf("F table export (65536 lines, made and written, off the GUI thread): median %.1f ms, max %.1f ms "
                "(limit 200 ms)\n",
                median(exportMs), *std::max_element(exportMs.begin(), exportMs.end()));
    return 0;
}
