// The two-cursor read-out: two times picked on the plot (right button), each with the column
// values of the slot nearest to it, and the text that shows the time between them (Δt) and the
// change of each column's value (Δ).
#pragma once

#include <string>

#include "columns.h"
#include "plotmodel.h"

namespace vorn::viewer {

// "-1j 02:03:04" ("j" for days, shown only when there are any), ".mmm" appended when asked.
std::string formatSpan(TimeStamp span, bool withMilliseconds);

// "Δt 00:01:40  temp Δ 2.50  hum Δ -1" from cursor a to cursor b; empty unless both are valid.
std::string cursorReadout(const HoverInfo& a, const HoverInfo& b, const ColumnList& columns, bool withMilliseconds);

}  // namespace vorn::viewer
