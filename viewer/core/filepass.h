// Passes over the data file for a period, for the printed page and the exports: readPixelTable
// reads every data line of the period once, in file order, into one slot per pixel column (plus
// the nearest line before and after the period, so that the curves run to the edges), which the
// plot model draws as it draws the slot tables. exportCsv writes the data lines of a period as
// CSV with a header row of the column names. parseTimeArgument reads a time as the file writes
// them or in ISO 8601.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "datafile.h"
#include "plotmodel.h"

namespace vorn::viewer {

// One slot per pixel column of `layout` for the period of `view`; null with `error` set when
// the file cannot be read. The overview table (when there is one) gives where to start reading.
std::shared_ptr<SlotTable> readPixelTable(const DataFileState& data, const ColumnList& columns,
                                          const PlotLayout& layout, const ViewState& view, std::string& error);

// The data lines with from <= time <= to: "time,<names>" then one row per line (the time as
// "2008-03-05 14:07:09", with ".mmm" when the file has milliseconds; an empty cell for a missing
// value). Returns the number of rows, or -1 with `error` set.
std::int64_t exportCsv(const DataFileState& data, const ColumnList& columns, TimeStamp from, TimeStamp to,
                       std::ostream& out, std::string& error);

// "2008:03:05 14:07:09", "05/03/2008 14:07:09" (day or month first as `dateOrder` says), with or
// without ":mmm", or "2008-03-05T14:07:09[.mmm]".
bool parseTimeArgument(const std::string& text, int dateOrder, TimeStamp& time);

}  // namespace vorn::viewer
