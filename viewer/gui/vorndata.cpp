// VornData: shows the data files a VornLog board logs. One optional argument: the data file;
// with --export-csv, --export-png or --export-pdf it writes the exports and ends (see exporter.h).
#include <QApplication>
#include <cstdio>

#include "core/catalogue_language.h"
#include "exporter.h"
#include "platform/console.h"
#include "platform/program_files.h"
#include "texts.h"
#include "viewerwindow.h"

namespace {

const char* const kVornDataHelp =
    "usage: VornData [FILE.adc]\n"
    "       VornData FILE.adc [--export-csv OUT] [--export-png OUT] [--export-pdf OUT] [--from T] [--to T]\n"
    "       VornData --help | --version\n"
    "Shows, plots and prints the data files logged by VornLog boards. With an --export option the\n"
    "file is loaded, the exports of the period from T to T are written and the program ends\n"
    "without a window.\n";

}  // namespace

int main(int argc, char** argv) {
    useStartingConsole();  // Windows: --help and command-line messages reach the prompt
    if (answerInfoOption(std::vector<std::string>(argv, argv + argc), "VornData", kVornDataHelp, stdout)) return 0;
    // The command line speaks the locale's language (English by default); the window then takes
    // the language of its settings.
    vorn::viewer::setTextLanguage(chooseLanguage(""));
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
