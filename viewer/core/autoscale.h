// Auto-scale: the smallest and greatest value of a column inside the period shown, from the
// ZoomTable where it covers the period, else from the OverviewTable, so that a column can be
// stretched to exactly what is on screen.
#pragma once

#include "slottable.h"
#include "timestamp.h"

namespace vorn::viewer {

// min and max of column `column` over the slots with start <= time <= end; false when none holds
// a value there.
bool periodRange(const SlotTable* zoom, const SlotTable* overview, int column, TimeStamp start, TimeStamp end,
                 double& min, double& max);

}  // namespace vorn::viewer
