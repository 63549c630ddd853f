// VornTerm's start-up and shutdown.
#include "app/vornterm_app.h"

#include <algorithm>
#include <QMetaObject>
#include <QPointer>
#include <cstring>
#include <iostream>

#include "app/feature_list.h"
#include "app/window_layout.h"
#include "platform/program_files.h"
#include "online/online_feature.h"
#include "core/main_window.h"
#include "core/startup_help.h"
#include "core/term_view_widget.h"
#include "textwindow.h"
#include "transfer/transfer_thread.h"

// Takes the command line from argv[0] and reads --port and --baud in either "--port X" or
// "--port=X" form. Other arguments are skipped, and a later occurrence overwrites an earlier one.
VornTermOptions vorntermOptionsFromArgs(int argc, char** argv) {
    VornTermOptions o;
    if (argc > 0 && argv[0]) o.commandLine = argv[0];
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name, std::string& into) {
            const std::string n = name;
            // The separate-value form needs a following argument; ++i consumes that value so the
            // loop does not read it again as an argument.
            if (a == n && i + 1 < argc) {
                into = argv[++i];
                return true;
            }
            // rfind at position 0 is a prefix test, so "--baud=9600" yields "9600".
            if (a.rfind(n + "=", 0) == 0) {
                into = a.substr(n.size() + 1);
                return true;
            }
            return false;
        };
        if (value("--port", o.port)) continue;
        if (value("--baud", o.baud)) continue;
    }
    return o;
}

// Queues the command to the window's thread. The QPointer is checked before posting and again when
// the call runs, so a window destroyed in between drops the command.
void GuiCommandSink::postCommand(int id, std::string payload) {
    QPointer<MainWindow> target = window;
    if (!target) return;
    QMetaObject::invokeMethod(
        target.data(),
        [target, id, payload = std::move(payload)] {
            if (target) target->command(id, payload);
        },
        Qt::QueuedConnection);
}

VornTermApp::VornTermApp(const VornTermOptions& options, TermFeatureBuilder features) {
    // Product identity, then the folder of the settings and the log.
    product = productIdentityFrom(options.commandLine);
    workDir = options.workDir.empty() ? currentFolder() : options.workDir;
    programFolder = executableFolder();
    settings = settingsMake(pathInDirectory(workDir, product.settingsFileName));
    view.log().setPath(pathInDirectory(workDir, product.logFileName));
    vorn::textview::TextraVer();  // the text windows' start-up entry, once before any of them

    // The context the feature areas work with.
    texts.productName = product.productName;
    ctx = session.context(&sink, &settings, &product);
    host.ctx = &ctx;

    // Settings, then the feature areas (they may read them), then what the settings decide.
    settingsLoad(settings);
    copies = settingsTakeCopies(settings);
    texts.language = copies.language;
    // A supplied builder replaces the default list and receives this app, so it can extend
    // vorntermFeatures.
    features_ = features ? features(*this) : vorntermFeatures(*this);
    for (auto& feature : features_) feature->install(host);
    if (board && !copies.targetText.empty()) board->offerTarget(copies.targetText);
    // board may be null; the model letter then defaults to 'S'.
    const char model = board ? board->modelLetter() : 'S';
    // Command-line port and baud override the saved values before startupBaudText adjusts the baud
    // for the model.
    if (!options.port.empty()) copies.comText = options.port;
    if (!options.baud.empty()) copies.baudText = options.baud;
    copies.baudText = startupBaudText(copies.baudText, model);
    copies.currentBaud = settingInt(copies.baudText);
    link.comText = copies.comText;
    link.baudText = copies.baudText;
    // A parsed baud of zero or less leaves link.currentBaud as it was.
    if (copies.currentBaud > 0) link.currentBaud = copies.currentBaud;
    // If the saved log mode cannot be applied, the terminal shows the failure with the log path.
    // Later open failures are reported through onLogOpenFailed.
    if (!view.log().setMode(copies.logMode))
        termMessagef(view, "%s %s", msgText(texts, "MerOp").c_str(), view.log().path().c_str());
    view.onLogOpenFailed = [this](const std::string& path) {
        termMessagef(view, "%s %s", msgText(texts, "MerOp").c_str(), path.c_str());
    };

    // The window.
    layout = vorntermLayout(*this);
    fieldEdited = [this](int id, const std::string& text) {
        if (id == kCmdPhoneField) copies.phoneText = text;  // the `phone` setting
    };
    window_ = std::make_unique<MainWindow>(*this);
    // Commands posted before this point find no window and are dropped by postCommand.
    sink.window = window_.get();
    TermViewWidget* widget = window_->terminalView();
    view.onChanged = [widget] { widget->requestUpdate(); };
    QPointer<MainWindow> win = window_.get();
    // Status and progress texts are queued to the window's thread and skipped if the window is
    // gone.
    host.statusText = [win](const std::string& text) {
        QMetaObject::invokeMethod(
            win.data(),
            [win, text] {
                if (win) win->setStatusText(text);
            },
            Qt::QueuedConnection);
    };
    host.progressText = [win](const std::string& text) {
        QMetaObject::invokeMethod(
            win.data(),
            [win, text] {
                if (win) win->setProgressText(text);
            },
            Qt::QueuedConnection);
    };
    auto [width, height] = windowSizeFromSettings(settings);
    // The first start (no saved width) opens wide enough for the whole toolbar.
    if (settingGet(settings, "WindowWidth").empty()) width = std::max(width, window_->toolbarWidth());
    window_->setOuterSize(width, height);

    // Only the default product prints the start-up help into the terminal.
    if (product.isDefaultProduct()) {
        for (char c : startupHelpText(copies.language)) view.termPutChar(c);
        view.termFlush();
    }
    view.termMessage("");
    widget->updateFromView();

    // The session starts only once the window exists, and a port given on the command line is
    // opened after that.
    session.start();
    if (!options.port.empty()) window_->openPortAtStartup();
}

void VornTermApp::shutdown() {
    // shutDown_ lets the body run once, whether shutdown is called directly or from the
    // destructor.
    if (shutDown_) return;
    shutDown_ = true;
    if (window_) window_->close();
    // The port is closed and the session stopped before the features' shutdown hooks run.
    // onChanged is cleared afterwards so the view stops requesting widget updates.
    portClose(link);
    session.stop();
    for (auto& hook : host.shutdown) hook();
    view.onChanged = nullptr;
    // The live target, port, baud and log mode are copied back, so the saved settings hold the
    // values the session ended with.
    if (board) copies.targetText = board->targetText();
    copies.comText = link.comText;
    copies.baudText = link.baudText;
    copies.logMode = view.log().mode();
    settingsPutCopies(settings, copies);
    settingsSave(settings, std::cerr);
}

VornTermApp::~VornTermApp() {
    shutdown();
    // The sink loses its window before the window is destroyed, and the features are cleared only
    // after the window that uses them.
    sink.window = nullptr;
    window_.reset();
    features_.clear();
}
