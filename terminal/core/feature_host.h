// What the main window offers the features of VornTerm, and what they register with it.
//
// At start-up the program fills a TermContext, creates a TermFeatureHost on it and lets each
// feature (a TermFeature, see term_feature.h) install itself: it registers actions for command
// ids, builders of its tab pages and status-line controls, tick steps with their order, the events
// it hears and its line handlers on the receiver. The main window enables exactly the menu entries
// and toolbar buttons whose ids have an action; the others stay disabled.
// Everything here runs on the GUI thread, except where a comment says otherwise.
//
// The 100 ms tick runs, in this order: the clock and stopwatch (main window); the Early steps (one
// returning true ends the tick there); the Open button's state (main window); the Main steps; the
// commitEdits event; then, only while the receive thread owns the link (no transfer runs), the port
// watchdog (main window) and the WhileReceiving steps. Within a stage the steps run by ascending
// order value (equal values in registration order). A page the tick commits writes a value back
// only when the user changed it since the page was filled: see core/tick_form.h.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "term_context.h"
#include "user_question.h"

class QAction;
class QWidget;

// Where in the tick a step runs (see the top of this file).
enum class TickStage { Early, Main, WhileReceiving };

struct TickStep {
    TickStage stage = TickStage::Main;
    int order = 0;
    // true ends the tick (Early steps only; the value of other steps is ignored).
    std::function<bool()> run;
};

struct TermFeatureHost {
    TermContext* ctx = nullptr;

    // --- What the features offer.
    // Command id -> action (menu entries, toolbar buttons, commands posted through CommandSink).
    std::map<int, std::function<void(const std::string& payload)>> commands;

    // Main tab index -> builder of its page, called once by the main window.
    std::map<int, std::function<QWidget*(QWidget* parent)>> pages;
    // Main tab index -> title (a catalogue key, or the text itself when the catalogue has no such
    // key) of a page that is not among the window's standard tabs: it is added after them.
    std::map<int, std::string> pageTitles;

    // Terminal view top for a main tab index, when the page decides it (e.g. the grid's height).
    std::map<int, std::function<int()>> terminalTop;

    // Control id -> builder of a control on the status line, called once by the main window, only
    // while the `debug` setting is on. A button among them runs its id.
    std::map<int, std::function<QWidget*(QWidget* parent)>> statusControls;

    // The tick's steps of the features, kept in the order they run (see addTickStep).
    std::vector<TickStep> tickSteps;

    // --- The events the features hear.
    // "Commit the edits of the current page", with the current tab index (the tick, after the
    // Main steps); also run for the page that is left when the main tab changes.
    std::vector<std::function<void(int currentTab)>> commitEdits;
    // After the main tab changed (e.g. rebuild the configuration grid).
    std::vector<std::function<void(int newTab)>> tabChanged;
    // Called when the board model changed (title and model-dependent controls are refreshed).
    std::vector<std::function<void()>> modelChanged;
    // Called on the GUI thread after every firmware download, however it ended.
    std::vector<std::function<void()>> firmwareDownloadEnded;
    // Called once before the program ends (stop workers, save state).
    std::vector<std::function<void()>> shutdown;

    // --- The main window's services, set by the main window (a test sets its own).
    // Shows main tab `page` (the index of `pages`; 0 the terminal) as a click on it would: the page
    // left commits its edits, tabChanged runs, the layout follows.
    std::function<void(int page)> selectMainTab;
    // The main tab shown now.
    std::function<int()> currentMainTab;
    // A feature's inner tab control changed its page: tabChanged runs for the current main tab and
    // the layout follows. The feature commits the page it leaves before it switches.
    std::function<void()> innerTabChanged;
    // The menu entry of a command id, null when the window has none.
    std::function<QAction*(int id)> action;

    // The LF-on-Enter option (debug menu): Enter typed into the terminal sends a line feed.
    // Written by the main window, read from any thread (the receive thread's clock check).
    std::atomic<bool> lfOnEnter{false};

    // The status-line fields; callable from any thread (they post). statusText also prints the
    // text as a message line; progressText only fills the progress field.
    std::function<void(const std::string& text)> statusText;
    std::function<void(const std::string& text)> progressText;

    // The text of a toolbar field by its control id (at most 100 characters); empty when unset.
    std::function<std::string(int id)> fieldText;
    // Fills the list of a toolbar field: the entries and the one to select (-1 none; the typed
    // text stays when nothing is selected).
    std::function<void(int id, const std::vector<std::string>& entries, int selected)> setFieldList;
    // A toolbar check button's state: 0 unchecked, 1 checked, 2 indeterminate.
    std::function<void(int id, int checkState)> setCheckState;

    // The value pop-up over graphs: register a graph window with its channel, give the source of
    // the shown values, and ask for a redraw when new values of a channel arrived (refreshValue may
    // be called from any thread).
    std::function<bool(QWidget* window, int channel)> registerValueWindow;
    std::function<void(std::function<double(QWidget* window, int channel, int x)> source)> setValueSource;
    std::function<void(int channel)> refreshValue;

    // Asks the user before an action that changes a board. Unset: every question is answered No
    // (see askUser).
    AskUser ask;
};

// Adds a tick step; the list stays sorted by stage, then order, then registration.
inline void addTickStep(TermFeatureHost& host, TickStage stage, int order, std::function<bool()> run) {
    TickStep step{stage, order, std::move(run)};
    auto after =
        std::upper_bound(host.tickSteps.begin(), host.tickSteps.end(), step, [](const TickStep& a, const TickStep& b) {
            return a.stage != b.stage ? a.stage < b.stage : a.order < b.order;
        });
    host.tickSteps.insert(after, std::move(step));
}

// The same for work that never ends the tick.
inline void addTickWork(TermFeatureHost& host, TickStage stage, int order, std::function<void()> run) {
    addTickStep(host, stage, order, std::function<bool()>([run = std::move(run)] {
                    run();
                    return false;
                }));
}

// Runs the steps of one stage; true when an Early step ended the tick.
inline bool runTickSteps(TermFeatureHost& host, TickStage stage) {
    for (auto& step : host.tickSteps)
        if (step.stage == stage && step.run && step.run() && stage == TickStage::Early) return true;
    return false;
}
