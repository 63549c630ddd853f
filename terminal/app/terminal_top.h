// Where the terminal view starts under each main tab of VornTerm's window: the rule per tab
// (configuration grid, inputs, macros, upload, compile), with the heights the features report.
// vorntermLayout (window_layout.cpp) hands it to the main window as WindowLayout::terminalTop.
#pragma once

// Where the terminal view starts in the main tab control (client height h2) for page:
// 0 terminal, 1 configuration, 2 inputs, 3 macros, 4 upload, 5 compile. The view keeps at least
// 100 pixels and starts at 30 or lower.
struct LayoutInputs {
    int page = 0;
    int clientHeight = 0;        // H2
    int configGridHeight = 0;    // 0 while the grid is empty
    int inputsHeaderHeight = 0;  // hI
    int macrosHeaderHeight = 0;  // hM
    bool planOrDataSelected = false;
};
int terminalTop(const LayoutInputs& in);

// The inputs tab header height: the first value of 101 or more is replaced by 46 until a value
// below 101 has been seen once.
struct InputsHeaderRule {
    bool sawSmall = false;
    int apply(int computed);
};
