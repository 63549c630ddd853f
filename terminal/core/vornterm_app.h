// One running VornTerm: everything the program holds from start-up to exit, in start-up order.
//
// VornTermApp builds the product identity, loads the settings, fills the TermContext, lets the
// feature areas install themselves, creates the main window and starts the receive thread;
// shutdown() closes the port, stops and joins the threads, runs the features' shutdown hooks and
// saves the settings. The program's main and the window tests both create one.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "catalogue.h"
#include "command_sink.h"
#include "feature_host.h"
#include "link.h"
#include "product_identity.h"
#include "receiver.h"
#include "session/board_session.h"
#include "settings.h"
#include "term_context.h"
#include "term_view.h"

class MainWindow;

struct VornTermOptions {
    std::string commandLine = "VornTerm";   // argv[0]: decides the product identity
    std::string workDir;                    // settings and log folder; empty: the current directory
    std::string port;                       // --port PATH: port box text, opened at start
    std::string baud;                       // --baud N
};

// Parse "--port PATH", "--baud N" (also "--port=PATH"); unknown arguments are left alone.
VornTermOptions vorntermOptionsFromArgs(int argc, char** argv);

class GuiCommandSink : public CommandSink {
public:
    void postCommand(int id, std::string payload = {}) override;
    MainWindow* window = nullptr;
};

class VornTermApp {
public:
    explicit VornTermApp(const VornTermOptions& options);
    ~VornTermApp();
    VornTermApp(const VornTermApp&) = delete;
    VornTermApp& operator=(const VornTermApp&) = delete;

    MainWindow& window() { return *window_; }
    // Close the port, stop and join the threads, run the shutdown hooks, save the settings.
    // Runs once; later calls do nothing.
    void shutdown();

    ProductIdentity product;
    Settings settings;
    SettingsCopies copies;      // language, port, baud, phone, log mode, target while running
    Catalogue texts;
    TermView view;
    // The link, the receive thread and the transfer thread; the port comes from the settings.
    BoardSession session{PortDescription{}, SessionOptions{view, texts}};
    Link& link = session.link;
    Receiver& rx = session.rx;
    TransferThread* transfer = &session.transfer;
    GuiCommandSink sink;
    TermContext ctx;
    TermFeatureHost host;
    std::atomic<bool> verbose{false};
    std::string workDir;

private:
    std::unique_ptr<MainWindow> window_;
    bool shutDown_ = false;
};
