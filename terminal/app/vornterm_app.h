// One running VornTerm: everything the program holds from start-up to exit, in start-up order.
//
// VornTermApp builds the product identity, loads the settings, fills the TermContext, builds the
// features (feature_list.h) and lets each install itself, creates the main window and starts the
// receive thread; shutdown() closes the port, stops and joins the threads, runs the features'
// shutdown hooks and saves the settings. The program's main and the window tests both create one;
// a test may give its own list of features.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/command_sink.h"
#include "core/term_feature.h"
#include "core/term_program.h"

class MainWindow;

struct VornTermOptions {
    std::string commandLine = "VornTerm";  // argv[0]: decides the product identity
    std::string workDir;                   // settings and log folder; empty: the current directory
    std::string port;                      // --port PATH: port box text, opened at start
    std::string baud;                      // --baud N
};

// Parse "--port PATH", "--baud N" (also "--port=PATH"); unknown arguments are left alone.
VornTermOptions vorntermOptionsFromArgs(int argc, char** argv);

class GuiCommandSink : public CommandSink {
public:
    void postCommand(int id, std::string payload = {}) override;
    MainWindow* window = nullptr;
};

// The features the program owns, in the order they were built and installed.
using TermFeatureList = std::vector<std::unique_ptr<TermFeature>>;
// Builds the features on a filled program (the settings are loaded; nothing is installed yet).
using TermFeatureBuilder = std::function<TermFeatureList(TermProgram& program)>;

class VornTermApp : public TermProgram {
public:
    // features: the program's own list (feature_list.h) unless a test gives another.
    explicit VornTermApp(const VornTermOptions& options, TermFeatureBuilder features = {});
    ~VornTermApp();
    VornTermApp(const VornTermApp&) = delete;
    VornTermApp& operator=(const VornTermApp&) = delete;

    MainWindow& window() { return *window_; }
    // Close the port, stop and join the threads, run the shutdown hooks, save the settings.
    // Runs once; later calls do nothing.
    void shutdown();

    // The first feature of type F, null when the list has none (tests reach a feature's state).
    template <class F> F* feature() const {
        for (const auto& f : features_)
            if (auto* typed = dynamic_cast<F*>(f.get())) return typed;
        return nullptr;
    }

    GuiCommandSink sink;

private:
    TermFeatureList features_;
    std::unique_ptr<MainWindow> window_;
    bool shutDown_ = false;
};
