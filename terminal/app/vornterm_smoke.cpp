// vornterm_smoke: VornTerm's whole window against a board on a port, as a user starts it. It opens
// the main window on the port given, presses "Load from board" on the toolbar and waits for the
// configuration grid to hold one row per parameter the board listed. Exit code 0 when it does, 1
// when the port does not open or the board does not answer in time (the messages say which), 2 for
// a wrong command line. scripts/windows.sh --gui runs it under wine on a COM port led to vornsim,
// and once more on a port where no board answers, which must fail.
#include <QAbstractButton>
#include <QApplication>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/vornterm_app.h"
#include "config/config_feature.h"
#include "config/config_grid_page.h"
#include "core/main_window.h"

namespace {

constexpr int kLoadFromBoard = 860;  // the toolbar button's command

template <class Condition> bool waitFor(Condition condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

int presentRecords(ParameterTable& table) {
    std::lock_guard lock(table.mutex);
    int n = 0;
    for (const auto& r : table.records)
        if (r.present) ++n;
    return n;
}

int run(VornTermApp& app, const std::string& port, int waitMs) {
    app.window().show();
    if (!waitFor([&] { return linkIsOpen(app.link); }, waitMs)) {
        std::fprintf(stderr, "vornterm_smoke: %s did not open\n", port.c_str());
        return 1;
    }
    auto* button = app.window().findChild<QAbstractButton*>(QStringLiteral("id%1").arg(kLoadFromBoard));
    auto* grid = app.window().findChild<ConfigGridPage*>(QStringLiteral("config"));
    auto* config = app.feature<ConfigFeature>();
    if (!button || !grid || !config) {
        std::fprintf(stderr, "vornterm_smoke: the window has no Load from board button or configuration grid\n");
        return 1;
    }
    button->click();
    ParameterTable& table = config->session.table;
    const bool loaded = waitFor(
        [&] {
            const int present = presentRecords(table);
            return present > 0 && grid->rowCount() == present;
        },
        waitMs);
    if (!loaded) {
        std::fprintf(stderr, "vornterm_smoke: no listing from the board on %s (grid rows: %d)\n", port.c_str(),
                     grid->rowCount());
        return 1;
    }
    std::printf("vornterm_smoke: the grid holds the board's %d parameters from %s\n", grid->rowCount(), port.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);  // takes Qt's own options (-platform offscreen)
    std::setlocale(LC_NUMERIC, "C");
    VornTermOptions options = vorntermOptionsFromArgs(argc, argv);
    int waitMs = 30000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--wait-ms") waitMs = std::atoi(argv[i + 1]);
    if (options.port.empty()) {
        std::fprintf(stderr, "usage: vornterm_smoke --port PORT [--baud N] [--wait-ms MS] [-platform offscreen]\n");
        return 2;
    }
    int result = 1;
    {
        VornTermApp app(options);
        result = run(app, options.port, waitMs);
        app.shutdown();
    }
    return result;
}
