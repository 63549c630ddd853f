/*
 * Formats the two-cursor read-out: a signed span as optional days plus hh:mm:ss, and each column's
 * change of mean from cursor a to cursor b, using the column's decimals.
 */
#include "readout.h"

#include <cstdio>

#include "texts.h"

namespace vorn::viewer {

std::string formatSpan(TimeStamp span, bool withMilliseconds) {
    std::string out;
    // The sign is written once and the magnitude is formatted; for example, -61000 gives
    // "-00:01:01".
    if (span < 0) {
        out = "-";
        span = -span;
    }
    // rest is under one day, so the hours stay within 0–23. For example, 2 days + 3723004 gives 2
    // days, "01:02:03" and ".004".
    const TimeStamp days = span / 86400000, rest = span % 86400000;
    char buf[64];
    if (days > 0) {
        out += vdFormat("VdDays", static_cast<long long>(days));
    }
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(rest / 3600000), int(rest / 60000 % 60),
                  int(rest / 1000 % 60));
    out += buf;
    if (withMilliseconds) {
        std::snprintf(buf, sizeof buf, ".%03d", int(rest % 1000));
        out += buf;
    }
    return out;
}

std::string cursorReadout(const HoverInfo& a, const HoverInfo& b, const ColumnList& columns, bool withMilliseconds) {
    if (!a.valid || !b.valid) return std::string();
    std::string out = "\xCE\x94t " + formatSpan(b.time - a.time, withMilliseconds);
    // The loop stops at the shortest of the three lists, so a column without a mean on either
    // cursor is left out.
    for (std::size_t i = 0; i < columns.size() && i < a.means.size() && i < b.means.size(); ++i)
        out += "  " + columns[i].name + " \xCE\x94 " + formatFixed(b.means[i] - a.means[i], columns[i].decimals);
    return out;
}

}  // namespace vorn::viewer
