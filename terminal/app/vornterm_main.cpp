// VornTerm: the terminal and configuration program of the VornLog boards.
#include <QApplication>
#include <QProxyStyle>
#include <QSocketNotifier>
#include <clocale>

#include "core/main_window.h"
#include "platform/console.h"
#include "platform/program_files.h"
#include "app/vornterm_app.h"

namespace {

// Tooltips appear after 100 ms.
class TermStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) return 100;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// SIGINT and SIGTERM end the program the normal way (port closed, threads joined, settings saved):
// the handler only writes a byte that the GUI thread reads (platform/console.h).
void quitOnSignals(QApplication& application) {
    const int fd = quitRequests();
    if (fd < 0) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [fd] {
        drainQuitRequests(fd);
        QApplication::closeAllWindows();
        QApplication::quit();
    });
}

const char* const kVornTermHelp =
    "usage: VornTerm [--port DEVICE] [--baud N]\n"
    "       VornTerm --help | --version\n"
    "The terminal and configuration program of the VornLog data-logger boards.\n"
    "  --port DEVICE  the serial port to open (e.g. /dev/ttyUSB0), or tcp/ip\n"
    "  --baud N       the line speed (300 to 115200)\n"
    "Settings are kept in VornTerm.ini (the program's name) in the folder it is started in.\n";

}  // namespace

int main(int argc, char** argv) {
    useStartingConsole();  // Windows: --help and command-line messages reach the prompt
    if (answerInfoOption(std::vector<std::string>(argv, argv + argc), "VornTerm", kVornTermHelp, stdout)) return 0;
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // numbers in files and on the link stay locale-independent
    application.setStyle(new TermStyle);
    quitOnSignals(application);
    int result = 0;
    {
        VornTermApp app(vorntermOptionsFromArgs(argc, argv));
        app.window().show();
        result = application.exec();
        app.shutdown();
    }
    return result;
}
