// The viewer's document as the GUI holds it: the latest copy of the loader's state, the column
// list as shown (the loader's columns with the user's changes kept across refreshes), the plot
// options and the period shown. mergeSnapshot takes a new copy from the load worker: a new scan
// replaces the columns and shows the full period; a refresh only widens the value ranges.
// The zoom delay and the reload check of the 10 ms timer live here too.
#pragma once

#include "datafile.h"
#include "plotmodel.h"

namespace vorn::viewer {

struct ViewerDocument {
    DataFileState data;
    ColumnList columns;
    PlotOptions options;
    ViewState view;
    int generation = 0;
    bool formatWarningShown = false;
};

enum MergeResult { MergeRefresh = 0, MergeNewScan = 1 };
int mergeSnapshot(ViewerDocument& doc, DataFileState snapshot);

// "tout": the full period, no selected field.
void showFullPeriod(ViewerDocument& doc);
bool showsFullPeriod(const ViewerDocument& doc);

// Zoom delay: armed (-7) by a change of the period; a paint that wants a zoom load turns an armed
// delay into 20 ticks; the tick that brings it to 0 starts the zoom load.
struct ZoomDelay {
    int counter = 0;
    void arm() { counter = -7; }
    void paintWantsZoom() {
        if (counter == -7) counter = 20;
    }
    // true on the tick that should start the zoom load.
    bool tick() { return counter > 0 && --counter == 0; }
};

// The reload button is shown when a full load noted a length and the file is longer now.
bool fileHasGrown(std::int64_t loadedLength, std::int64_t currentLength);
// Text of the reload button at a given tick count (alternates every 70 ticks).
const char* reloadButtonText(long tick);

// Whether the several-formats warning is due after command 190 or 191.
bool formatWarningDue(const ViewerDocument& doc);

}  // namespace vorn::viewer
