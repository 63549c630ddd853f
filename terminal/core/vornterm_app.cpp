// VornTerm's start-up and shutdown.
#include "vornterm_app.h"

#include <QMetaObject>
#include <QPointer>
#include <cstring>
#include <iostream>
#include <unistd.h>

#include "main_window.h"
#include "startup_help.h"
#include "term_view_widget.h"

#ifdef VORN_HAVE_TEXTVIEW
#include "textwindow.h"
#endif
#ifdef VORN_HAVE_CONFIG_FEATURE
#include "config/config_feature.h"
#endif
#ifdef VORN_HAVE_TRANSFER_FEATURE
#include "transfer/transfer_feature.h"
#endif
#ifdef VORN_HAVE_INPUTS_FEATURE
#include "inputs/inputs_feature.h"
#endif
#ifdef VORN_HAVE_ONLINE_FEATURE
#include "online/online_feature.h"
#endif
#ifdef VORN_HAVE_FACTORY_FEATURE
#include "factory/factory_feature.h"
#endif

namespace {

// getcwd fills a 4096-byte buffer. When it fails, for example because the path is longer than the
// buffer, "." is returned, so the settings and the log are then named relative to the process's
// working directory.
std::string currentDirectory() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer)) return buffer;
    return ".";
}

}  // namespace

// argv[0] becomes commandLine. Each later argument is tried first as --port, then as --baud, in
// either the two-argument form "--port X" or the joined form "--port=X". A repeated option keeps
// its last value. A final "--port" with nothing after it matches neither form and is skipped, as
// is every unknown argument.
VornTermOptions vorntermOptionsFromArgs(int argc, char** argv) {
    VornTermOptions o;
    if (argc > 0 && argv[0]) o.commandLine = argv[0];
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name, std::string& into) {
            const std::string n = name;
            // argv[++i] also advances the outer loop, so the consumed value is not examined again
            // as an option.
            if (a == n && i + 1 < argc) {
                into = argv[++i];
                return true;
            }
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

// The window is copied into a QPointer and checked twice: once before posting, and again when the
// queued call runs, since the window may be destroyed in between. Qt::QueuedConnection defers
// command() to the window's event loop even when the caller is already on the GUI thread. Until
// sink.window is set in the constructor, every command is dropped here.
void GuiCommandSink::postCommand(int id, std::string payload) {
    QPointer<MainWindow> target = window;
    if (!target) return;
    QMetaObject::invokeMethod(
        target.data(), [target, id, payload = std::move(payload)] {
            if (target) target->command(id, payload);
        },
        Qt::QueuedConnection);
}

VornTermApp::VornTermApp(const VornTermOptions& options) {
    // Product identity, then the folder of the settings and the log.
    product = productIdentityFrom(options.commandLine);
    // Both the settings file and the log file are placed in workDir.
    workDir = options.workDir.empty() ? currentDirectory() : options.workDir;
    settings = settingsMake(pathInDirectory(workDir, product.settingsFileName));
    view.log().setPath(pathInDirectory(workDir, product.logFileName));
#ifdef VORN_HAVE_TEXTVIEW
    vorn::textview::TextraVer();   // the text windows' start-up entry, once before any of them
#endif

    // The context the feature areas work with.
    texts.productName = product.productName;
    // The context holds the addresses of sink, settings and product, which are members of this
    // object, so it stays valid as long as the object does.
    ctx = session.context(&sink, &settings, &product);
    host.ctx = &ctx;

    // Settings, then the feature areas (they may read them), then what the settings decide.
    settingsLoad(settings);
    // copies is the working set of values that the program edits while running. shutdown() writes
    // it back into settings before saving.
    copies = settingsTakeCopies(settings);
    texts.language = copies.language;
#ifdef VORN_HAVE_CONFIG_FEATURE
    configFeatureInstall(host);
#endif
#ifdef VORN_HAVE_INPUTS_FEATURE
    inputsFeatureInstall(host);   // after the configuration: it edits its table
#endif
#ifdef VORN_HAVE_TRANSFER_FEATURE
    transferFeatureInstall(host);
#endif
#ifdef VORN_HAVE_ONLINE_FEATURE
    onlineFeatureInstall(host);
#endif
#ifdef VORN_HAVE_FACTORY_FEATURE
    factoryFeatureInstall(host);   // only with the debug setting on
#endif
    // Both offerTarget and modelLetter are optional hooks that a feature may set. Without a
    // modelLetter hook the model is taken as 'S'.
    if (host.offerTarget && !copies.targetText.empty()) host.offerTarget(copies.targetText);
    const char model = host.modelLetter ? host.modelLetter() : 'S';
    // Command-line values override the stored port and baud. startupBaudText then adjusts the baud
    // text for the model.
    if (!options.port.empty()) copies.comText = options.port;
    if (!options.baud.empty()) copies.baudText = options.baud;
    copies.baudText = startupBaudText(copies.baudText, model);
    copies.currentBaud = settingInt(copies.baudText);
    link.comText = copies.comText;
    link.baudText = copies.baudText;
    // Only a positive parsed baud replaces the link's own value, so an empty or unreadable baud
    // text leaves the link's default in place.
    if (copies.currentBaud > 0) link.currentBaud = copies.currentBaud;
    if (!view.log().setMode(copies.logMode))
        termMessagef(view, "%s %s", msgText(texts, "MerOp").c_str(), view.log().path().c_str());
    // Log files that fail to open later are reported through this callback with the same catalogue
    // text.
    view.onLogOpenFailed = [this](const std::string& path) {
        termMessagef(view, "%s %s", msgText(texts, "MerOp").c_str(), path.c_str());
    };

    // The window.
    window_ = std::make_unique<MainWindow>(*this);
    // Commands posted before this assignment find no window and are dropped.
    sink.window = window_.get();
    TermViewWidget* widget = window_->terminalView();
    // The widget is captured as a raw pointer. shutdown() clears onChanged before the destructor
    // resets the window.
    view.onChanged = [widget] { widget->requestUpdate(); };
    QPointer<MainWindow> win = window_.get();
    host.statusText = [win](const std::string& text) {
        QMetaObject::invokeMethod(win.data(), [win, text] { if (win) win->setStatusText(text); }, Qt::QueuedConnection);
    };
    host.progressText = [win](const std::string& text) {
        QMetaObject::invokeMethod(win.data(), [win, text] { if (win) win->setProgressText(text); }, Qt::QueuedConnection);
    };
    const auto [width, height] = windowSizeFromSettings(settings);
    window_->setOuterSize(width, height);

    // The start-up help is written character by character into the terminal view, for the default
    // product only.
    if (product.isDefaultProduct()) {
        for (char c : startupHelpText(copies.language)) view.termPutChar(c);
        view.termFlush();
    }
    view.termMessage("");
    widget->updateFromView();

    // The session starts last, after the window and every callback it may reach are in place. The
    // port is opened at start-up only when --port was given.
    session.start();
    if (!options.port.empty()) window_->openPortAtStartup();
}

// The order matters. The window is closed, the port is closed and the session's threads are
// stopped before the feature hooks run. Only then are the live values copied back and saved, so
// nothing changes them during the save. Save errors are written to std::cerr.
void VornTermApp::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (window_) window_->close();
    portClose(link);
    session.stop();
    for (auto& hook : host.shutdown) hook();
    view.onChanged = nullptr;
    if (host.targetText) copies.targetText = host.targetText();
    copies.comText = link.comText;
    copies.baudText = link.baudText;
    copies.logMode = view.log().mode();
    settingsPutCopies(settings, copies);
    settingsSave(settings, std::cerr);
}

// shutdown() does nothing if main already called it. sink.window is cleared before the window is
// destroyed, so postCommand stops reaching it.
VornTermApp::~VornTermApp() {
    shutdown();
    sink.window = nullptr;
    window_.reset();
}
