/*
 * Turns a view period into the text of the start, end and length fields, and changes the period
 * for the spin buttons, scroll bar, mouse selection, wheel and pan. A length is read from and
 * built into a TimeStamp through toDateParts and toTimeStamp, with month and day parts one above
 * their counts. ZoomHistory keeps back and forward stacks of periods, folding a run of wheel or
 * scroll changes into one step.
 */
#include "period.h"

#include <algorithm>
#include <cstdio>

namespace vorn::viewer {
namespace {

constexpr int kFieldCount = 6;
constexpr int kMaxLengthCount = 99;

void setMiddle(ViewState& v) { v.viewMiddle = v.viewStart + v.viewSpan / 2; }

// The year part counts from 2000 and is padded to four digits, the rest to two, so year part 7
// gives "2007".
std::array<std::string, 6> dateFields(TimeStamp t) {
    DateParts p = toDateParts(t);
    const int values[6] = {2000 + p.year, p.month, p.day, p.hour, p.minute, p.second};
    std::array<std::string, 6> out;
    char buf[16];
    for (int k = 0; k < 6; ++k) {
        std::snprintf(buf, sizeof buf, k == 0 ? "%.4d" : "%.2d", values[k]);
        out[std::size_t(k)] = buf;
    }
    return out;
}

}  // namespace

LengthCounts lengthCounts(TimeStamp span) {
    // Negative spans count as zero; a span of 1 day and 2 hours gives parts month 1, day 2, hour
    // 2, so counts {0,0,1,2,0,0}.
    DateParts p = toDateParts(std::max<TimeStamp>(0, span));
    return {p.year, p.month - 1, p.day - 1, p.hour, p.minute, p.second};
}

TimeStamp lengthSpan(LengthCounts c) {
    // Months of 12 or more carry into years because the month part must stay 1 to 12: {0,14,...}
    // becomes year 1, month 3; other fields are left to toTimeStamp.
    for (int& n : c) n = std::max(0, n);
    c[0] += c[1] / 12;
    c[1] %= 12;
    DateParts p;
    p.year = c[0];
    p.month = c[1] + 1;
    p.day = c[2] + 1;
    p.hour = c[3];
    p.minute = c[4];
    p.second = c[5];
    return toTimeStamp(p);
}

PeriodFields periodFields(const ViewState& v, TimeStamp fullStart, TimeStamp fullSpan) {
    PeriodFields f;
    f.start = dateFields(v.viewStart);
    f.end = dateFields(v.viewStart + v.viewSpan);
    LengthCounts c = lengthCounts(v.viewSpan);
    // Leading zero counts stay empty and every field from the first nonzero one down is shown:
    // {0,0,3,0,5,0} gives "", "", "3", "0", "5", "0".
    bool shown = false;
    for (int k = 0; k < kFieldCount; ++k) {
        shown = shown || c[std::size_t(k)] != 0;
        if (shown) f.length[std::size_t(k)] = std::to_string(c[std::size_t(k)]);
    }
    f.all = v.viewStart == fullStart && v.viewSpan == fullSpan;
    return f;
}

void spinStart(ViewState& v, int k, bool up) {
    if (k < 0 || k >= kFieldCount) return;
    v.selectedField = k;
    // A start already at its cutDown value moves one unit of field k; otherwise the first press
    // only snaps it there. Either way the span becomes exactly one unit of field k.
    const TimeStamp aligned = cutDown(v.viewStart, k + 1);
    const bool wasAligned = aligned == v.viewStart;
    v.viewStart = aligned;
    LengthCounts unit{};
    unit[std::size_t(k)] = 1;
    v.viewSpan = lengthSpan(unit);
    if (wasAligned) v.viewStart = stepBy(v.viewStart, k, up ? 1 : -1);
    setMiddle(v);
}

void spinLength(ViewState& v, int k, bool up) {
    if (k < 0 || k >= kFieldCount) return;
    v.selectedField = k;
    // One unit of field k more or less than the length shown; the finer fields stay.
    const TimeStamp milliseconds = v.viewSpan > 0 ? v.viewSpan % 1000 : 0;
    LengthCounts c = lengthCounts(v.viewSpan);
    int& field = c[std::size_t(k)];
    if (up) {
        if (field < kMaxLengthCount) ++field;
    } else if (field > 0) {
        --field;
        // A length spun down to nothing becomes one unit of the next finer field, selected.
        const bool empty = std::all_of(c.begin(), c.end(), [](int n) { return n == 0; }) && milliseconds == 0;
        if (empty && k < kFieldCount - 1) {
            ++c[std::size_t(k + 1)];
            v.selectedField = k + 1;
        }
    }
    v.viewSpan = lengthSpan(c) + milliseconds;
    setMiddle(v);
}

void fullPeriodOf(TimeStamp first, TimeStamp last, TimeStamp& start, TimeStamp& span) {
    // Widens the data range by 2% and starts 1% before the first time: first 0 and last 1000 give
    // span 1020 and start -10.
    double s = double(last - first) * 1.02;
    span = TimeStamp(s);
    start = first - TimeStamp(s * 0.01);
}

void showAll(ViewState& v, TimeStamp first, TimeStamp last) {
    fullPeriodOf(first, last, v.viewStart, v.viewSpan);
    v.selectedField = -1;
    setMiddle(v);
}

int fieldForSpan(TimeStamp span) {
    int field = LevelSecond;
    while (field > 0 && levelRecord(field - 1).unitLength <= span) --field;
    return field;
}

ScrollInfo scrollInfo(const ViewState& v, TimeStamp first, TimeStamp last) {
    ScrollInfo s;
    if (last > first) {
        const double range = double(last - first);
        // Page and position are scaled to 0..kScrollRange of the data range, with position taken
        // at the view middle; when last <= first both keep their defaults.
        s.page = int(std::clamp(double(v.viewSpan) * kScrollRange / range, 0.0, double(kScrollRange)));
        s.position = int(
            std::clamp(double(v.viewStart + v.viewSpan / 2 - first) * kScrollRange / range, 0.0, double(kScrollRange)));
    }
    return s;
}

bool scrollStep(ViewState& v, bool forward) {
    if (v.selectedField < 0) return false;
    v.viewStart = stepBy(v.viewStart, v.selectedField, forward ? 1 : -1);
    setMiddle(v);
    return true;
}

bool scrollTo(ViewState& v, TimeStamp first, TimeStamp last, int position) {
    if (v.selectedField < 0) return false;
    position = std::clamp(position, 0, kScrollRange);
    // The thumb maps linearly onto the data range, then the start is aligned with cutDown at the
    // selected field.
    TimeStamp t = first + TimeStamp(double(last - first) * position / kScrollRange);
    v.viewStart = cutDown(t, v.selectedField + 1);
    setMiddle(v);
    return true;
}

bool applySelection(ViewState& v, int plotLeft, int plotWidth, int x0, int x1) {
    // Pixels map onto the current span: span 1000, width 100, left 0 and x 20..70 give start +200
    // and span 500. A zero width would divide by zero.
    if (plotWidth == 0) return false;
    if (x1 < x0) std::swap(x0, x1);
    const double span = double(v.viewSpan);
    v.viewStart += TimeStamp(span * (x0 - plotLeft) / plotWidth);
    v.viewSpan = TimeStamp(span * (x1 - x0) / plotWidth);
    setMiddle(v);
    v.selectedField = fieldForSpan(v.viewSpan);
    return true;
}

bool applyWheel(ViewState& v, TimeStamp first, TimeStamp last, int& remainder, int delta) {
    remainder += delta;
    // A middle outside the data is reset to the data's midpoint so zooming stays over data.
    if (v.viewMiddle < first || v.viewMiddle > last) v.viewMiddle = first + (last - first) / 2;
    const TimeStamp before = v.viewSpan;
    // Each 120 of delta is one notch: forward notches shrink the span by 20% but never below 5,
    // backward ones grow it by 20% and at least by 1 so tiny spans still grow; the rest waits in
    // remainder.
    for (; remainder >= 120; remainder -= 120) {
        TimeStamp s = TimeStamp(double(v.viewSpan) * 0.8);
        if (s >= 5) v.viewSpan = s;
    }
    for (; remainder <= -120; remainder += 120) {
        TimeStamp s = TimeStamp(double(v.viewSpan) * 1.2);
        v.viewSpan = std::max(s, v.viewSpan + 1);
    }
    if (v.viewSpan == before) return false;
    // The new span is centred on the middle, starts no earlier than first and is shortened if it
    // would end past last.
    v.viewStart = std::max(first, v.viewMiddle - v.viewSpan / 2);
    if (v.viewStart + v.viewSpan > last) v.viewSpan = std::max<TimeStamp>(0, last - v.viewStart);
    v.selectedField = fieldForSpan(v.viewSpan);
    return true;
}

void panBy(ViewState& v, int tenths) {
    // Tenths of the span: 3 moves the start forward by 30% of the span, -3 back.
    v.viewStart += TimeStamp(double(v.viewSpan) * tenths / 10);
    setMiddle(v);
}

bool markersToLowHigh(int axisY, int plotTop, int minMarkerY, int maxMarkerY, double min, double max, double& low,
                      double& high) {
    // The two markers fix a linear map from value to height fraction; low and high are the values
    // at fraction 0 (axis) and 1 (top). Min 0 at 0.25 and max 10 at 0.75 give factor 0.05, offset
    // 0.25, low -5, high 15.
    const int height = axisY - plotTop;
    if (height <= 0 || !(min < max)) return false;
    const double r1 = double(axisY - minMarkerY) / height;
    const double r2 = double(axisY - maxMarkerY) / height;
    // The max marker must sit higher, with smaller y, than the min marker.
    if (!(r1 < r2)) return false;
    const double factor = (r2 - r1) / (max - min);
    const double offset = r1 - min * factor;
    low = -offset / factor;
    high = (1 - offset) / factor;
    return true;
}

bool markerMayMove(bool isMax, int y, int otherY) {
    // The max marker stays at least kMarkerSeparation pixels above the other, and the min marker
    // as far below.
    return isMax ? y <= otherY - kMarkerSeparation : y >= otherY + kMarkerSeparation;
}

bool legendControl(int id, int& column, int& offset) {
    // Ids 1000..2999 encode column * 100 + offset above 1000: 1234 gives column 2, offset 34.
    if (id < 1000 || id > 2999) return false;
    column = (id - 1000) / 100;
    offset = (id - 1000) % 100;
    return true;
}

void ZoomHistory::record(const Period& current, ChangeKind kind) {
    if (kind == ChangeKind::History) return;
    // History moves record nothing. Consecutive wheel or scroll changes of one kind keep only the
    // period from before the first of them, and any change drops the forward stack.
    const bool coalesce = (kind == ChangeKind::Wheel || kind == ChangeKind::Scroll) && kind == lastKind_;
    lastKind_ = kind;
    forward_.clear();
    if (coalesce) return;
    // A period equal to the last back entry is not stored twice, and past kLimit the oldest entry
    // is dropped.
    if (!back_.empty() && back_.back() == current) return;
    back_.push_back(current);
    if (back_.size() > kLimit) back_.erase(back_.begin());
}

bool ZoomHistory::goBack(const Period& current, Period& to) {
    if (back_.empty()) return false;
    to = back_.back();
    back_.pop_back();
    forward_.push_back(current);
    // Setting History makes the next wheel or scroll change start a new entry instead of
    // coalescing.
    lastKind_ = ChangeKind::History;
    return true;
}

bool ZoomHistory::goForward(const Period& current, Period& to) {
    if (forward_.empty()) return false;
    to = forward_.back();
    forward_.pop_back();
    back_.push_back(current);
    lastKind_ = ChangeKind::History;
    return true;
}

void ZoomHistory::clear() {
    back_.clear();
    forward_.clear();
    lastKind_ = ChangeKind::Other;
}

}  // namespace vorn::viewer
