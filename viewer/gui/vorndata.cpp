// VornData: shows the data files a VornLog board logs. One optional argument: the data file;
// with --export-csv, --export-png or --export-pdf it writes the exports and ends (see exporter.h).
#include <QApplication>
#include <cstdio>

#include "exporter.h"
#include "viewerwindow.h"

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    std::string dataFile, error;
    vorn::viewer::ExportOptions exports;
    const bool parsed = vorn::viewer::parseExportArguments(args, dataFile, exports, error);
    if (!parsed || exports.any()) {
        if (!parsed) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        // No window: without a display the exports are drawn off screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return vorn::viewer::runCommandLineExport(argv[0], dataFile, exports);
    }
    QApplication app(argc, argv);
    QStringList windowArgs;
    windowArgs << args[0];
    if (!dataFile.empty()) windowArgs << QString::fromStdString(dataFile);
    vorn::viewer::ViewerWindow window(windowArgs);
    window.show();
    window.start();
    return app.exec();
}
