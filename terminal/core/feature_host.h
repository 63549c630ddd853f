// How the feature areas (configuration, transfers, ...) plug into VornTerm's main window without
// the main window knowing their insides.
//
// At start-up the program fills a TermContext, creates a TermFeatureHost on it and calls each
// area's install function (configFeatureInstall in terminal/config/config_feature.h,
// transferFeatureInstall in terminal/transfer/transfer_feature.h). An install function registers
// its actions for command ids, builds its tab pages on request, sets its line consumers on the
// receiver and hooks the tick. The main window enables exactly the menu entries and toolbar buttons
// whose ids have an action; the others stay disabled.
// Everything here runs on the GUI thread, except where a comment says otherwise.
//
// The 100 ms tick runs, in this order: the clock and stopwatch (main window); factoryTestCountdowns
// (one returning true ends the tick there); the Open button's state (main window); phoneBookWatch;
// onlineStep; commitEdits; then, only while the receive thread owns the link (no transfer runs),
// the port watchdog (main window) and factoryTestPoll. A page the tick commits writes a value back
// only when the user changed it since the page was filled: see core/tick_form.h.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "term_context.h"
#include "user_question.h"

class QWidget;

struct TermFeatureHost {
    TermContext* ctx = nullptr;

    // Command id -> action (menu entries, toolbar buttons, commands posted through CommandSink).
    std::map<int, std::function<void(const std::string& payload)>> commands;

    // Main tab index (1 configuration, 4 upload, 5 compile) -> builder of its page, called once.
    std::map<int, std::function<QWidget*(QWidget* parent)>> pages;

    // Terminal view top for a main tab index, when the page decides it (e.g. the grid's height).
    std::map<int, std::function<int()>> terminalTop;

    // Control id -> builder of a control on the status line (the factory test's lamp 894), called
    // once by the main window, only while the `debug` setting is on. A button among them runs its id.
    std::map<int, std::function<QWidget*(QWidget* parent)>> statusControls;

    // --- The steps of the 100 ms tick, in the order it runs them (see the top of this file).
    // The factory test's countdowns; true: a countdown expired and the tick ends here.
    std::vector<std::function<bool()>> factoryTestCountdowns;
    // Notice that the phone book window was closed (reload the phone list).
    std::vector<std::function<void()>> phoneBookWatch;
    // The online state machine without a click (modem carrier, hang-up countdown).
    std::vector<std::function<void()>> onlineStep;
    // "Commit the edits of the current page", with the current tab index; also run for the page
    // that is left when the main tab changes.
    std::vector<std::function<void(int currentTab)>> commitEdits;
    // The factory test's poll; skipped while a transfer owns the link.
    std::vector<std::function<void()>> factoryTestPoll;

    // After the main tab changed (e.g. rebuild the configuration grid).
    std::vector<std::function<void(int newTab)>> tabChanged;

    // --- Selecting pages.
    // Shows main tab `page` (the index of `pages`; 0 the terminal) as a click on it would: the page
    // left commits its edits, tabChanged runs, the layout follows. Set by the main window.
    std::function<void(int page)> selectMainTab;
    // The main tab shown now. Set by the main window.
    std::function<int()> currentMainTab;
    // Selects the page of the Inputs tab control by its page id (a channel number, 9001 the plan,
    // 9002 the data page) without changing the main tab. Set by the area that builds the Inputs page.
    std::function<void(int pageId)> selectInputsPage;
    // An area's inner tab control (Inputs, Macros) changed its page: tabChanged runs for the
    // current main tab and the layout follows. The area commits the page it leaves before it
    // switches. Set by the main window.
    std::function<void()> innerTabChanged;

    // The LF-on-Enter option (debug menu 854): Enter typed into the terminal sends a line feed.
    // Written by the main window, read from any thread (the receive thread's clock check).
    std::atomic<bool> lfOnEnter{false};

    // Texts the main window shows: the board's target text (status field 771), the product model
    // strings' owner decides them. Empty when unset.
    std::function<std::string()> targetText;

    // The board's model letter ('E', 'F', 'S' or '2'); the main window reads it for the default baud.
    // Unset: 'S'.
    std::function<char()> modelLetter;

    // At start-up, the saved `target` setting is offered to the model selection (an invalid text
    // changes nothing).
    std::function<void(const std::string& target)> offerTarget;

    // A boot-loader banner named the board's model (any thread): the owner of the board identity
    // takes the model letter and the target text ("VornLog F download").
    std::function<void(char modelLetter, const std::string& target)> identityFromBanner;

    // Called when the board model changed (title and model-dependent controls are refreshed).
    std::vector<std::function<void()>> modelChanged;

    // Called on the GUI thread after every firmware download, however it ended.
    std::vector<std::function<void()>> firmwareDownloadEnded;

    // The status-line fields, set by the main window; callable from any thread (they post).
    // statusText also prints the text as a message line; progressText only fills field 772.
    std::function<void(const std::string& text)> statusText;
    std::function<void(const std::string& text)> progressText;

    // The value pop-up over graphs (set by the main window): register a graph window with its
    // channel, give the source of the shown values, and ask for a redraw when new values of a
    // channel arrived (refreshValue may be called from any thread).
    std::function<bool(QWidget* window, int channel)> registerValueWindow;
    std::function<void(std::function<double(QWidget* window, int channel, int x)> source)> setValueSource;
    std::function<void(int channel)> refreshValue;

    // The phone field (711) and the Online button (712), set by the main window (GUI thread).
    // phoneText: the field's text, at most 100 characters. setPhoneList: the list's entries and the
    // one to select (-1 none; the typed text stays when nothing is selected). setOnlineButton:
    // 0 unchecked, 1 checked, 2 indeterminate.
    std::function<std::string()> phoneText;
    std::function<void(const std::vector<std::string>& entries, int selected)> setPhoneList;
    std::function<void(int checkState)> setOnlineButton;

    // Asks the user before an action that changes a board (GUI thread). Set by the main window (a
    // message box); a test sets its own. Unset: every question is answered No (see askUser).
    AskUser ask;

    // Called once before the program ends (stop workers, save state).
    std::vector<std::function<void()>> shutdown;
};

// Shows a page of the Inputs tab control on main tab 2 (the data page for the McBar button).
inline void hostShowInputsPage(TermFeatureHost& host, int pageId) {
    if (host.selectInputsPage) host.selectInputsPage(pageId);
    if (host.selectMainTab) host.selectMainTab(2);
}
