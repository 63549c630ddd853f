// The arithmetic of the period shown, without widgets: the texts of the start, length and end
// fields, the spin bars of the start and length fields, the plot's scroll bar (page and position
// in 0..10000, line steps, thumb drags), a selection dragged along the time axis, the mouse wheel
// around the middle, "tout", keyboard pan and zoom, a marker pair turned into low and high, the
// ids of the legend's blocks, and the Back/Forward history of periods. Every operation changes a
// ViewState; the window then runs its one period update (fields, scroll bar, plot, zoom delay).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "plotmodel.h"
#include "timestamp.h"

namespace vorn::viewer {

// The length of a period in whole units, coarsest first: years, months, days, hours, minutes,
// seconds (all minimum 0; the milliseconds of a span are not counted).
using LengthCounts = std::array<int, 6>;

LengthCounts lengthCounts(TimeStamp span);
// Months above 11 are carried into years, so 13 months are one year and one month.
TimeStamp lengthSpan(LengthCounts counts);

struct PeriodFields {
    std::array<std::string, 6> start, length, end;
    bool all = false;  // the check box "tout"
};
PeriodFields periodFields(const ViewState& v, TimeStamp fullStart, TimeStamp fullSpan);

// Start spin bar of field k (0 year .. 5 second): aligns the start to field k and makes the
// span one unit of it; an already aligned start moves by one unit.
void spinStart(ViewState& v, int k, bool up);
// Length spin bar of field k: one unit of it more or less than the length shown, the finer fields
// kept (3:24:01 spun up on the hours is 4:24:01); a length spun down to nothing becomes one unit
// of the next finer field (1 day down: 1 hour, the hour selected).
void spinLength(ViewState& v, int k, bool up);

// The period "all": (last - first) * 1.02, starting 1 % before first.
void fullPeriodOf(TimeStamp first, TimeStamp last, TimeStamp& start, TimeStamp& span);
void showAll(ViewState& v, TimeStamp first, TimeStamp last);

// The selected field after a zoom: the finest level whose coarser unit still fits into the span.
int fieldForSpan(TimeStamp span);

constexpr int kScrollRange = 10000;
struct ScrollInfo {
    int page = 1;      // the span in 0..10000
    int position = 0;  // the middle of the period in 0..10000
};
ScrollInfo scrollInfo(const ViewState& v, TimeStamp first, TimeStamp last);
// A line or page step (right when forward); false with no selected field.
bool scrollStep(ViewState& v, bool forward);
// The thumb dragged to `position` (the start, in 0..10000), cut down below the selected field;
// false with no selected field.
bool scrollTo(ViewState& v, TimeStamp first, TimeStamp last, int position);

// A drag along the time axis from x0 to x1 (x0 <= x1); false when the plot has no width.
bool applySelection(ViewState& v, int plotLeft, int plotWidth, int x0, int x1);

// Wheel deltas (120 a notch, forward positive) summed in `remainder`; true when the span changed.
bool applyWheel(ViewState& v, TimeStamp first, TimeStamp last, int& remainder, int delta);

// Keyboard: pan by a tenth of the span (forward: later).
void panBy(ViewState& v, int tenths);

// A value axis's markers dragged: the new low and high that put the column's min at the min
// marker and its max at the max marker. False (nothing changes) when the plot has no height, the
// column has no range or the markers are not in order.
bool markersToLowHigh(int axisY, int plotTop, int minMarkerY, int maxMarkerY, double min, double max, double& low,
                      double& high);
constexpr int kMarkerSeparation = 8;
constexpr int kMarkerHeight = 8;
// Whether a marker may follow the mouse to `y` (its top) given the other marker's y.
bool markerMayMove(bool isMax, int y, int otherY);

// Legend: block k's control with the given offset (1000 + 100 k + offset); blocks are 130 wide.
enum LegendOffset {
    LegendName = 0,
    LegendSample = 2,
    LegendLow = 3,
    LegendDash = 4,
    LegendHigh = 5,
    LegendColour0 = 10,
    LegendLine0 = 30,
    LegendLine5 = 35,
    LegendGrid0 = 40,
};
constexpr int kLegendBlockWidth = 130;
constexpr int kLegendColours = 15;
inline int legendId(int column, int offset) { return 1000 + 100 * column + offset; }
// What a legend id names: the column and the offset; false outside 1000..2999.
bool legendControl(int id, int& column, int& offset);

// Back/Forward through the periods shown. Changes of one kind in a row (wheel notches, scroll
// steps) make one entry.
struct Period {
    TimeStamp start = 0, span = 0;
    bool operator==(const Period&) const = default;
};
enum class ChangeKind { Other, Wheel, Scroll, Spin, History };
class ZoomHistory {
public:
    // Called before the period changes from `current`.
    void record(const Period& current, ChangeKind kind);
    bool canGoBack() const { return !back_.empty(); }
    bool canGoForward() const { return !forward_.empty(); }
    // The period to show instead of `current`; false when there is none.
    bool goBack(const Period& current, Period& to);
    bool goForward(const Period& current, Period& to);
    void clear();

private:
    std::vector<Period> back_, forward_;
    ChangeKind lastKind_ = ChangeKind::Other;
    static constexpr std::size_t kLimit = 200;
};

}  // namespace vorn::viewer
