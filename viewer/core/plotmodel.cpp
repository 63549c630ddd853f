/*
 * Turns a ViewState, the column records and two slot tables into pixel geometry: the plot layout,
 * time and value mappings to pixels, the time axis rows, the value axis labels, the curve strokes
 * and the value under the mouse. computeLayout yields the PlotLayout that timeToX, pixelTime and
 * valueToY read. chooseStep, stepFiner and stepCoarser store a step level and multiple in the
 * ViewState, and timeAxisRow draws with such a pair. walkCurves runs over the pixel columns, takes
 * slots from the zoom table and falls back to the overview table, and counts empty columns so the
 * caller can ask for zoom data. hoverAt looks up the slot nearest a time in both tables.
 */
#include "plotmodel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "colours.h"
#include "texts.h"

namespace vorn::viewer {
namespace {

// Clamping keeps the later double-to-int conversion defined even for far-off times or huge values.
constexpr double kCoordLimit = 1.0e6;  // pixel coordinates are kept within +-this

int toPixel(double v) {
    // NaN cannot be clamped meaningfully, so it maps to pixel 0.
    if (std::isnan(v)) return 0;
    return int(std::clamp(v, -kCoordLimit, kCoordLimit));
}

double pow10(int d) {
    // Decimals are clamped to 0..4, so 7 decimals gives 10000 and -1 gives 1.
    static const double table[] = {1, 10, 100, 1000, 10000};
    return table[std::clamp(d, 0, 4)];
}

std::vector<int> makeFullList() {
    // Step codes in the same form currentCode builds, ordered from level 0 (801) down to level 7
    // (101).
    return {801, 706, 703, 701, 610, 605, 603, 602, 601, 512, 506, 503, 502, 501, 430, 420, 415,
            410, 405, 402, 401, 330, 320, 315, 310, 305, 302, 301, 205, 202, 201, 105, 102, 101};
}

std::vector<int> makeShortList() {
    std::vector<int> l;
    // The short list keeps the full list's order and drops six multiples.
    for (int c : makeFullList())
        if (c != 706 && c != 703 && c != 610 && c != 605 && c != 603 && c != 602) l.push_back(c);
    return l;
}

// Encodes level and multiple like the list entries, e.g. level 3 with multiple 6 gives 506; a pair
// not in a list falls back to its front in stepFiner and stepCoarser.
int currentCode(const ViewState& v) { return (8 - v.stepLevel) * 100 + v.stepMultiple; }

}  // namespace

bool columnVisible(const ColumnRecord& c, const PlotOptions& o) {
    return curveColour(c.colour) != backgroundColour(o.background);
}

int visibleAxisCount(const ColumnList& cols, const PlotOptions& o) {
    int n = 0;
    for (const auto& c : cols) n += columnVisible(c, o) ? 1 : 0;
    // With one shared value axis, any number of visible columns needs a single axis.
    if (o.y1y && n > 0) return 1;
    return n;
}

PlotLayout computeLayout(int width, int height, int labelWidth, int axisCount, const PlotMargins& m, bool print) {
    PlotLayout l;
    l.x0 = m.left;
    // Margins larger than the window leave zero width or height rather than a negative one.
    l.x1 = l.x0 + std::max(0, width - m.left - m.right);
    l.y0 = m.top;
    l.y1 = l.y0 + std::max(0, height - m.top - m.bottom);
    l.labelWidth = labelWidth;
    // The plot starts after an inset and one label width per value axis.
    int inset = print ? labelWidth / 8 : 5;
    l.plotLeft = l.x0 + inset + labelWidth * axisCount;
    l.plotRight = l.x1;
    l.plotWidth = l.plotRight - l.plotLeft;
    // The label band below the axis line is not part of the plot height.
    l.axisY = l.y1 - m.labelBand;
    l.plotTop = l.y0;
    l.plotHeight = l.axisY - l.plotTop;
    return l;
}

int timeToX(const PlotLayout& l, const ViewState& v, TimeStamp t) {
    // A zero span would divide by zero; every time then maps to the left edge.
    if (v.viewSpan == 0) return l.plotLeft;
    return toPixel(l.plotLeft + double(t - v.viewStart) * double(l.plotWidth) / double(v.viewSpan));
}

// Pixel index i maps to viewStart + i * span / plotWidth, e.g. 1000 pixels over 100 s: i = 100
// gives start + 10 s; negative or past-the-end indices extrapolate.
TimeStamp pixelTime(const PlotLayout& l, const ViewState& v, int i) {
    if (l.plotWidth < 1) return v.viewStart;
    // 128-bit product: a span of centuries times a pixel index cannot overflow.
    __int128 p = __int128(i) * v.viewSpan / l.plotWidth;
    return v.viewStart + TimeStamp(p);
}

int valueToY(const PlotLayout& l, const ColumnRecord& s, double value) {
    // offset + value * factor is the fraction of the plot height above the axis: 0 lands on axisY,
    // 1 on plotTop.
    return toPixel(l.axisY - (s.offset + value * s.factor) * l.plotHeight);
}

const std::vector<int>& fullStepList() {
    static const std::vector<int> l = makeFullList();
    return l;
}

const std::vector<int>& shortStepList() {
    static const std::vector<int> l = makeShortList();
    return l;
}

void chooseStep(ViewState& v, int plotWidth, int w1, int w2) {
    // Walks from the finest code to the coarsest and takes the first whose labels fit; if none
    // fits, the coarsest (the list's front) is used.
    const auto& list = shortStepList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        int level = stepLevel(*it), m = stepMultiple(*it);
        __int128 unit = levelRecord(level).unitLength;
        // A single unit fits when units in the span times the label width w1 stay below the plot
        // width; a multiple counts groups of m units against w2; 128-bit products keep long spans
        // from overflowing.
        bool fits =
            m < 2 ? __int128(w1) * v.viewSpan / unit < plotWidth : __int128(w2) * v.viewSpan / (unit * m) < plotWidth;
        if (fits || *it == list.front()) {
            v.stepLevel = level;
            v.stepMultiple = m;
            return;
        }
    }
}

void stepFiner(ViewState& v) {
    const auto& list = fullStepList();
    // One step finer is the next entry in the list; the last entry stays where it is.
    auto it = std::find(list.begin(), list.end(), currentCode(v));
    if (it == list.end()) it = list.begin();
    else if (it + 1 != list.end())
        ++it;
    v.stepLevel = stepLevel(*it);
    v.stepMultiple = stepMultiple(*it);
    // Marks the step as chosen by hand.
    v.stepFixed = true;
}

void stepCoarser(ViewState& v) {
    const auto& list = fullStepList();
    // One step coarser is the previous entry; the front stays.
    auto it = std::find(list.begin(), list.end(), currentCode(v));
    if (it == list.end()) it = list.begin();
    else if (it != list.begin())
        --it;
    v.stepLevel = stepLevel(*it);
    v.stepMultiple = stepMultiple(*it);
    v.stepFixed = true;
}

std::string lowerLabel(const DateParts& p, int level, int multiple) {
    char buf[32];
    switch (level) {
    case LevelYear:
        // The year is kept as an offset from 2000.
        std::snprintf(buf, sizeof buf, "%d", 2000 + p.year);
        break;
    case LevelMonth:
        std::snprintf(buf, sizeof buf, "%.3s", monthName(p.month).c_str());
        break;
    case LevelDay:
        std::snprintf(buf, sizeof buf, "%02d", p.day);
        break;
    case LevelHour:
        std::snprintf(buf, sizeof buf, "%02d", p.hour);
        break;
    case LevelMinute:
        std::snprintf(buf, sizeof buf, "%02d", p.minute);
        break;
    case LevelSecond:
        std::snprintf(buf, sizeof buf, "%02d", p.second);
        break;
    default:
        std::snprintf(buf, sizeof buf, "%03d", p.millisecond);
        break;
    }
    std::string s = buf;
    // Multiples of long units are marked as ranges with a trailing " ...".
    if (multiple > 1 && levelRecord(level).longUnit) s += " ...";
    return s;
}

std::string upperLabel(const DateParts& p, int level) {
    char buf[64];
    if (level == LevelYear) {
        std::snprintf(buf, sizeof buf, "%.4d", 2000 + p.year);
        return buf;
    }
    if (level == LevelMonth) {
        std::snprintf(buf, sizeof buf, "%.3s %.4d", monthName(p.month).c_str(), 2000 + p.year);
        return buf;
    }
    // From the day level on, the date reads like 05Mar2008, then " 14", ":07" and ":09" are added
    // as the level gets finer.
    std::snprintf(buf, sizeof buf, "%02d%.3s%04d", p.day, monthName(p.month).c_str(), 2000 + p.year);
    std::string s = buf;
    if (level >= LevelHour) {
        std::snprintf(buf, sizeof buf, " %02d", p.hour);
        s += buf;
    }
    if (level >= LevelMinute) {
        std::snprintf(buf, sizeof buf, ":%02d", p.minute);
        s += buf;
    }
    if (level >= LevelSecond) {
        std::snprintf(buf, sizeof buf, ":%02d", p.second);
        s += buf;
    }
    return s;
}

std::string upperTimeLabel(const DateParts& p, int level) {
    char buf[32];
    // The time-only form used for a second label on a day whose date is already shown.
    if (level >= LevelSecond) std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    else if (level == LevelMinute)
        std::snprintf(buf, sizeof buf, "%02d:%02d", p.hour, p.minute);
    else
        std::snprintf(buf, sizeof buf, "%02d", p.hour);
    return buf;
}

TimeRow timeAxisRow(const PlotLayout& l, const ViewState& v, int level, int multiple, bool upper, int vlines,
                    const TextWidth& width) {
    TimeRow row;
    row.level = level;
    // Levels outside 0..7 or a multiple below 1 give an empty row.
    if (level < 0 || level > 7 || multiple < 1) return row;
    const TimeStamp viewEnd = v.viewStart + v.viewSpan;
    const bool longUnit = levelRecord(level).longUnit;
    // With a multiple of 1 the first tick is cut down to the next finer level; otherwise to the
    // level itself.
    TimeStamp t = cutDown(v.viewStart, multiple < 2 ? level + 1 : level);
    bool first = true;
    int lastRight = std::numeric_limits<int>::min();  // right edge of the last long label
    // The upper row names the date once: a label of the same day as the label before it shows
    // its time only.
    int placedDay = -1, labelDay = -1;
    auto place = [&](int centre, std::string text, int w) {
        // Long labels never overlap: one that would is left out.
        if (centre - w / 2 < lastRight + 2) return;
        lastRight = centre + w - w / 2;
        row.labels.push_back({centre, std::move(text)});
        // placedDay changes only when a label is placed, so a dropped label does not make the next
        // one lose its date.
        placedDay = labelDay;
    };
    // The tick count is capped at kMaxTicksPerRow even if the span holds more steps.
    for (int n = 0; t <= viewEnd && n < kMaxTicksPerRow; ++n) {
        DateParts p = toDateParts(t);
        std::string label = upper ? upperLabel(p, level) : lowerLabel(p, level, multiple);
        if (upper && level >= LevelHour) {
            // A key unique per calendar day, as day never exceeds 31.
            labelDay = (p.year * 12 + p.month) * 31 + p.day;
            if (labelDay == placedDay) label = upperTimeLabel(p, level);
        }
        TimeStamp next = stepBy(t, level, multiple);
        if (next <= t) break;  // a step that does not advance ends the row
        int x = timeToX(l, v, t), xNext = timeToX(l, v, next);
        // Intervals ending left of the plot draw nothing; one starting left of it still labels its
        // visible part.
        if (xNext >= l.plotLeft) {
            // Short units in the lower row put a tick and a label right at the boundary.
            if (!upper && !longUnit) {
                row.ticks.push_back(x);
                row.labels.push_back({x, label});
            } else {
                if (x >= l.plotLeft) row.bars.push_back(x);
                int w = width(label);
                int left = (x + xNext - w) / 2;
                // A single interval covering the whole view centres its label on the plot.
                if (first && next >= viewEnd) {
                    place(l.plotLeft + l.plotWidth / 2, label, w);
                } else if (left >= l.plotLeft) {
                    if (left + w > l.plotRight) {
                        // An interval running past the right edge is labelled between x and the
                        // edge, or not at all if that is narrower than the label.
                        if (l.plotRight - x >= w) place((x + l.plotRight) / 2, label, w);
                    } else {
                        place((x + xNext) / 2, label, w);
                    }
                } else if (xNext - l.plotLeft >= w) {
                    place((l.plotLeft + xNext) / 2, label, w);
                } else if (xNext - l.x0 >= w) {
                    // As a last resort the label may reach into the value-axis area, up to x0.
                    place((l.x0 + xNext) / 2, label, w);
                }
            }
            first = false;
            // Grid lines come only from the lower row and never at the plot's left edge.
            if (!upper && x > l.plotLeft && vlines != 0) row.grids.push_back(x);
        }
        t = next;
    }
    return row;
}

std::string formatFixed(double v, int decimals) {
    char buf[64];
    // Decimals are clamped to 0..4; a conversion failure shows "?".
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(decimals, 0, 4));
    if (ec != std::errc()) return "?";
    std::string s(buf, p);
    // A result of only zeros, minus signs and dots loses its minus, so -0.001 with 2 decimals
    // shows 0.00.
    if (s == "-0" || s.find_first_not_of("-0.") == std::string::npos) {
        if (!s.empty() && s[0] == '-') s.erase(0, 1);  // no "-0.00"
    }
    return s;
}

std::string formatShort(double v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    // Six significant digits, switching to exponent form for very large or small values.
    return ec == std::errc() ? std::string(buf, p) : "?";
}

std::vector<ValueLabel> valueAxisLabels(const PlotLayout& l, const ColumnRecord& c, const ColumnRecord& scale,
                                        bool print) {
    std::vector<ValueLabel> out;
    const double p10 = pow10(c.decimals);
    // The label step is counted over the range the axis spans. For a flat column (low = high, or
    // low above high) that is the range its scale sets it in the middle of, not the empty range
    // between low and high: a step of one last decimal would put up to 1000 labels on one pixel.
    double shownLow = c.low, shownHigh = c.high;
    if (!(c.high > c.low) && scale.factor != 0 && std::isfinite(scale.factor) && std::isfinite(scale.offset)) {
        // Inverts the scale's mapping: a is the value at the axis line (fraction 0), b at the
        // plot's top (fraction 1).
        double a = -scale.offset / scale.factor, b = (1 - scale.offset) / scale.factor;
        shownLow = std::min(a, b);
        shownHigh = std::max(a, b);
    }
    double range = (shownHigh - shownLow) * p10;
    // The range is counted in units of the last decimal and clamped so the int64 cast stays
    // defined.
    std::int64_t r = std::int64_t(std::clamp(range, -9.0e15, 9.0e15));
    std::int64_t step = 1;
    while (r / step > 100) step *= 10;
    if (print) {
        // Printing allows up to 50 labels.
        if (r / step > 50) step *= 2;
    } else {
        if (r / step > 40) step *= 5;
        if (r / step > 20) step *= 2;
    }
    double divisor = 1;
    // Large values are shown in thousands or millions.
    if (c.high > 10000000 || c.low > 10000000) divisor = 1000000;
    else if (c.high > 10000 || c.low > 10000)
        divisor = 1000;
    // For large values over a wide range the decimals are dropped from the text.
    bool cut = (c.high > 10 || c.low > 10) && std::abs(c.high - c.low) > 10;
    double start = std::clamp(c.low * p10 / double(step), -9.0e15, 9.0e15);
    // The first label is c.low rounded toward zero to a multiple of the step.
    std::int64_t v = std::int64_t(start) * step;
    for (int n = 0; n < 1000; ++n, v += step) {
        double value = double(v) / p10;
        int y = valueToY(l, scale, value);
        // Values rise upwards, so once a label is above the plot the rest are too; those below the
        // axis are skipped.
        if (y < l.plotTop) break;
        if (y > l.axisY) continue;
        std::string text = formatFixed(value / divisor, c.decimals);
        if (cut) {
            std::size_t dot = text.find('.');
            if (dot != std::string::npos) text.erase(dot);
        }
        // No grid line is drawn over the axis line itself.
        out.push_back({y, text, y != l.axisY && c.gridStyle != 0});
    }
    return out;
}

std::string statisticsLine(const ColumnRecord& c) {
    // Formats as "name: Min: x Max: y <mean text>:z" with the column's decimals.
    return c.name + ": Min: " + formatFixed(c.min, c.decimals) + " Max: " + formatFixed(c.max, c.decimals) + " " +
           vdText("VdMean") + ":" + formatFixed(c.mean, c.decimals);
}

namespace {

// What one pixel column holds of a column: the slots merged, the lowest and the highest of
// their means and which of the two came first, and the sum of the means.
struct PixelAcc {
    int count = 0;
    double low = 0, high = 0, sum = 0;
    // true when the lowest mean came before the highest, so the line runs low then high.
    bool lowFirst = true;
};

// Merges the slots of `table` with start <= time < end, from the cursor on.
bool gatherTable(const SlotTable* table, int& cursor, TimeStamp start, TimeStamp end, int ncols, PixelAcc* acc) {
    if (!table) return false;
    // Only slots below both count and capacity are read.
    const int n = std::min(table->count(), table->capacity());
    const int cols = std::min(ncols, table->columns());
    bool merged = false;
    // The cursor persists across calls; pixel columns ascend in time, so each table is walked once
    // per pass and slots before start are consumed.
    while (cursor < n) {
        TimeStamp t = table->time(cursor);
        if (t >= end) break;
        if (t >= start) {
            const SlotCell* cells = table->cells(cursor);
            for (int c = 0; c < cols; ++c) {
                const SlotCell& cell = cells[c];
                // Empty cells and cells whose min exceeds max are skipped; the slot still counts
                // as merged.
                if (cell.count <= 0 || cell.min > cell.max) continue;
                PixelAcc& a = acc[c];
                const double m = cell.mean;
                if (a.count == 0) {
                    a.low = a.high = m;
                } else if (m < a.low) {
                    a.low = m;
                    a.lowFirst = false;  // the high was met before this new low
                } else if (m > a.high) {
                    a.high = m;
                    a.lowFirst = true;
                }
                ++a.count;
                a.sum += m;
            }
            merged = true;
        }
        ++cursor;
    }
    return merged;
}

struct Pen {
    bool hasPrev = false;
    int px = 0, py = 0;
};

// Connected styles draw the line from the previous point, cut to the plot's left and right
// edges; dot styles draw a dot per point inside the plot.
void drawPoint(const PlotLayout& l, const ColumnRecord& c, Pen& pen, int x, int y, std::vector<CurveStroke>& out) {
    const bool inside = x >= l.plotLeft && x <= l.plotRight;
    if (c.lineStyle > 4) {
        // Dot styles (lineStyle above 4) draw a one-pixel horizontal stroke per point, only inside
        // the plot.
        if (inside) out.push_back({x, y, x + 1, y, true});
    } else if (!pen.hasPrev) {
        // The first point of a connected line is a zero-length stroke.
        if (inside) out.push_back({x, y, x, y, true});
    } else {
        double ax = pen.px, ay = pen.py, bx = x, by = y;
        // Segments wholly left or right of the plot draw nothing; the pen still moves on.
        if (bx >= l.plotLeft && ax <= l.plotRight) {
            if (ax < l.plotLeft && bx != ax) {
                // Interpolates y at the left edge, e.g. from (30, 100) to (50, 200) with plotLeft
                // 40 gives (40, 150).
                ay += (by - ay) * (l.plotLeft - ax) / (bx - ax);
                ax = l.plotLeft;
            }
            if (bx > l.plotRight && bx != ax) {
                by = ay + (by - ay) * (l.plotRight - ax) / (bx - ax);
                bx = l.plotRight;
            }
            out.push_back({int(ax), int(ay), int(bx), int(by), false});
        }
    }
    pen.hasPrev = true;
    pen.px = x;
    pen.py = y;
}

}  // namespace

void walkCurves(const PlotLayout& l, const ViewState& v, const ColumnList& cols, const PlotOptions& o,
                const SlotTable* overview, const SlotTable* zoom, bool fullPeriod, CurveResult& out) {
    const int ncols = std::min<int>(int(cols.size()), kMaxColumns);
    // One stroke list per column, at most kMaxColumns, cleared on each call.
    out.strokes.resize(std::size_t(ncols));
    for (auto& s : out.strokes) s.clear();
    out.emptyColumns = 0;
    out.zoomWanted = false;
    if (l.plotWidth < 1 || ncols == 0) return;

    Pen pens[kMaxColumns];
    int overviewCursor = 0, zoomCursor = 0;
    bool sawFull = false, restarted = false;
    const ColumnRecord& first = cols[0];
    for (int i = 0;; ++i) {
        PixelAcc acc[kMaxColumns];
        TimeStamp start = pixelTime(l, v, i), end = pixelTime(l, v, i + 1);
        // The overview table is used for a pixel column only when the zoom table has no slot in
        // it.
        if (!gatherTable(zoom, zoomCursor, start, end, ncols, acc))
            gatherTable(overview, overviewCursor, start, end, ncols, acc);
        bool full = false;
        for (int c = 0; c < ncols; ++c) {
            const PixelAcc& a = acc[c];
            if (a.count == 0) continue;
            full = true;
            const ColumnRecord& col = cols[c];
            if (!columnVisible(col, o)) continue;
            // With a shared axis every column is scaled like the first one.
            const ColumnRecord& scale = o.y1y ? first : col;
            const int x = l.plotLeft + i;
            if (a.count == 1) {
                drawPoint(l, col, pens[c], x, valueToY(l, scale, a.sum), out.strokes[c]);
                continue;
            }
            // Several slots in one pixel column: the line runs through their lowest and highest
            // means in the order they came, so every slot shows and the cost stays two points.
            const int y1 = valueToY(l, scale, a.lowFirst ? a.low : a.high);
            const int y2 = valueToY(l, scale, a.lowFirst ? a.high : a.low);
            drawPoint(l, col, pens[c], x, y1, out.strokes[c]);
            if (y2 != y1) drawPoint(l, col, pens[c], x, y2, out.strokes[c]);
        }
        if (full) sawFull = true;
        else if (i >= 0 && i < l.plotWidth)
            ++out.emptyColumns;
        if (i > 2 && !sawFull && !restarted) {
            // Nothing yet: start 1000 pixel columns earlier so a line coming from a point before
            // the period is drawn.
            restarted = true;
            // The ++i of the loop makes the next column -1000.
            i = -1001;
            overviewCursor = zoomCursor = 0;
            out.emptyColumns = 0;
            for (auto& p : pens) p = Pen{};
            for (auto& s : out.strokes) s.clear();
            continue;
        }
        // Past the right edge the walk goes on until a column with data gives the line its end
        // point, or 1000 columns past the edge.
        if (i + 1 >= l.plotWidth && (full || i + 1 >= l.plotWidth + 1000)) break;
    }
    // Three or more empty columns in a zoomed period ask for finer data.
    out.zoomWanted = !fullPeriod && out.emptyColumns >= 3;
}

int nearestSlot(const SlotTable& table, TimeStamp t) {
    const int n = std::min(table.count(), table.capacity());
    if (n == 0) return -1;
    // Binary search for the first slot at or after t.
    int lo = 0, hi = n;  // first slot with time >= t
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (table.time(mid) < t) lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == n) return n - 1;
    if (lo == 0) return 0;
    // Between the two neighbours the closer one wins; a tie goes to the earlier slot.
    return (t - table.time(lo - 1) <= table.time(lo) - t) ? lo - 1 : lo;
}

}  // namespace vorn::viewer

namespace vorn::viewer {

HoverInfo hoverAt(const SlotTable* zoom, const SlotTable* overview, TimeStamp t) {
    HoverInfo h;
    const SlotTable* best = nullptr;
    int bestIndex = -1;
    TimeStamp bestDistance = 0;
    for (const SlotTable* table : {zoom, overview}) {
        if (!table) continue;
        int i = nearestSlot(*table, t);
        if (i < 0) continue;
        TimeStamp d = table->time(i) > t ? table->time(i) - t : t - table->time(i);
        // A table replaces the current best only when strictly closer, so a tie keeps the zoom
        // slot.
        if (!best || d < bestDistance) {
            best = table;
            bestIndex = i;
            bestDistance = d;
        }
    }
    if (!best) return h;
    h.valid = true;
    h.time = best->time(bestIndex);
    const SlotCell* cells = best->cells(bestIndex);
    // Means are taken for every column of the chosen table.
    for (int c = 0; c < best->columns(); ++c) h.means.push_back(cells[c].mean);
    return h;
}

std::string hoverTimeText(const HoverInfo& h, bool withMilliseconds) {
    // The time text ends with a colon.
    return formatTimeLong(h.time, withMilliseconds) + ":";
}

}  // namespace vorn::viewer
