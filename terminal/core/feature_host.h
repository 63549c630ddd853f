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
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "term_context.h"

class QWidget;

struct TermFeatureHost {
    TermContext* ctx = nullptr;

    // Command id -> action (menu entries, toolbar buttons, commands posted through CommandSink).
    std::map<int, std::function<void(const std::string& payload)>> commands;

    // Main tab index (1 configuration, 4 upload, 5 compile) -> builder of its page, called once.
    std::map<int, std::function<QWidget*(QWidget* parent)>> pages;

    // Terminal view top for a main tab index, when the page decides it (e.g. the grid's height).
    std::map<int, std::function<int()>> terminalTop;

    // Every 100 ms tick, step "commit the edits of the current page", with the current tab index.
    std::vector<std::function<void(int currentTab)>> commitEdits;

    // After the main tab changed (e.g. rebuild the configuration grid).
    std::vector<std::function<void(int newTab)>> tabChanged;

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

    // Called once before the program ends (stop workers, save state).
    std::vector<std::function<void()>> shutdown;
};
