// The board configuration inside VornTerm's main window: the Configuration menu (860 Load from
// board, 864 Download to board, 868 Erase to Factory Standard, 861 Save, 862 Load, 863 Compare),
// the model strings of the Tools menu (840-842), the grid rebuild (912), the Configuration page
// (main tab 1), its terminal-top rule, the tick commit, the rebuild on a tab change, the
// configuration line consumer of the receive thread, the download job of the transfer thread and
// the target text of the status line. The clock entries (865, 866, 867) and the clock comparison
// of the receive thread (config/clock_setting.h) and the Macros page (main tab 3,
// config/macro_page.h) are installed with it.
//
// Download to board and Erase to Factory Standard ask first through the host's AskUser
// (config/board_write_guard.h); loading a file records where the table came from.
//
// The application builds one ConfigFeature and installs it; it owns the board model the other
// features read (core/board_model.h). configFeatureCreate builds and installs one for a test,
// which owns the result. The file functions take a path, so tests call them without the file
// dialogs.
#pragma once

#include <memory>
#include <string>

#include "config/board_write_guard.h"
#include "config/clock_setting.h"
#include "config/config_session.h"
#include "core/board_model.h"
#include "core/feature_host.h"
#include "core/term_feature.h"

class ConfigGridPage;
class MacroPage;

struct ConfigFeature : TermFeature, BoardModel {
    explicit ConfigFeature(TermContext* ctx);
    void install(TermFeatureHost& host) override;
    char modelLetter() const override;
    std::string targetText() const override;
    void offerTarget(const std::string& target) override;
    void identityFromBanner(char modelLetter, const std::string& target) override;

    TermFeatureHost* host = nullptr;
    ConfigSession session;
    ClockSetting clock;              // 865-867 and the clock comparison
    ConfigGridPage* page = nullptr;  // built with main tab 1
    MacroPage* macroPage = nullptr;  // built with main tab 3
    std::string lastFilePath;        // shared by the save, load and compare dialogs
    BoardWriteGuard writeGuard;      // the questions before Download and Erase
    std::uint64_t seenIdentity = 0;  // identity generation the window last showed
    char language = 0;               // template language in force
};

// Builds one on the host's context and installs it (tests).
std::unique_ptr<ConfigFeature> configFeatureCreate(TermFeatureHost& host);

// 912 and the tab change: rebuilds the grid, and tells the window when the model changed.
void configRebuildViews(ConfigFeature& feature, bool discardEdits = false);
// The tick: writes back the grid's edits while the Configuration tab is shown (the Macros page's
// while the Macros tab is).
void configCommitEdits(ConfigFeature& feature);

int configSaveToFile(ConfigFeature& feature, const std::string& path);
int configLoadFromFile(ConfigFeature& feature, const std::string& path);
int configCompareWithFile(ConfigFeature& feature, const std::string& path);
