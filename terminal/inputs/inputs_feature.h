// The analogue inputs inside VornTerm's main window: the Inputs page (main tab 2) with one inner tab
// per present channel, then "Plan" (9001) and "Data" (9002); the wiring options read at start-up
// from ainputs.txt beside the program; the input type the configuration parser fills in for a
// channel value; the channel page's value lines from the receive thread; the tick's commit.
//
// The application builds one InputsFeature on the configuration, whose table it edits, and
// installs it after the configuration; inputsFeatureCreate does the same for a test, which owns
// the result and passes the options it wants.
#pragma once

#include <memory>
#include <string>

#include "core/feature_host.h"
#include "core/term_feature.h"
#include "inputs/online_values.h"
#include "inputs/wiring_options.h"

struct ConfigFeature;
class InputsPage;
class DataPage;

inline constexpr int kInputsTab = 2;
inline constexpr int kInputsPlanPage = 9001;
inline constexpr int kInputsDataPage = 9002;
// The toolbar's data button: shows the data page.
inline constexpr int kCmdShowData = 715;

struct InputsFeature : TermFeature {
    InputsFeature(ConfigFeature& configuration, WiringOptions wiring);
    void install(TermFeatureHost& host) override;
    // Shows a page of the Inputs tab control by its page id (a channel number, the plan, the data
    // page) on main tab 2, selecting the inner page first.
    void showPage(int pageId);

    TermFeatureHost* host = nullptr;
    ConfigFeature* config = nullptr;
    WiringOptions options;
    InputsPage* page = nullptr;    // built with main tab 2
    DataPage* dataPage = nullptr;  // its "Data" page
    // The live values of the data page, filled by the receive thread.
    std::unique_ptr<OnlineValues> online = std::make_unique<OnlineValues>();
};

// ainputs.txt in the program's folder.
std::string wiringOptionsPath();

std::unique_ptr<InputsFeature> inputsFeatureCreate(TermFeatureHost& host, ConfigFeature& config, WiringOptions options);
