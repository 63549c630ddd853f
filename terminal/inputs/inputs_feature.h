// The analogue inputs inside VornTerm's main window: the Inputs page (main tab 2) with one inner tab
// per present channel, then "Plan" (9001) and "Data" (9002); the wiring options read at start-up
// from ainputs.txt beside the program; the input type the configuration parser fills in for a
// channel value; the channel page's value lines from the receive thread; the tick's commit.
//
// inputsFeatureInstall creates the program's one InputsFeature (after the configuration's install,
// whose table it edits); inputsFeatureCreate does the same for a test, which owns the result and
// passes the options it wants.
#pragma once

#include <memory>
#include <string>

#include "core/feature_host.h"
#include "inputs/online_values.h"
#include "inputs/wiring_options.h"

struct ConfigFeature;
class InputsPage;
class DataPage;

inline constexpr int kInputsTab = 2;
inline constexpr int kInputsPlanPage = 9001;
inline constexpr int kInputsDataPage = 9002;

struct InputsFeature {
    TermFeatureHost* host = nullptr;
    ConfigFeature* config = nullptr;
    WiringOptions options;
    InputsPage* page = nullptr;   // built with main tab 2
    DataPage* dataPage = nullptr; // its "Data" page
    // The live values of the data page, filled by the receive thread.
    std::unique_ptr<OnlineValues> online = std::make_unique<OnlineValues>();
};

// ainputs.txt in the program's folder.
std::string wiringOptionsPath();

void inputsFeatureInstall(TermFeatureHost& host);
std::unique_ptr<InputsFeature> inputsFeatureCreate(TermFeatureHost& host, ConfigFeature& config, WiringOptions options);
