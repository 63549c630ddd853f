// Everything the plot computes before it draws: the layout of a plot of a given size, the
// mapping of times and values to pixels (in floating point, clamped, so no span or range can
// overflow it), the automatic choice of the time step, the two rows of time labels, the value
// labels of each column, the curves as lines and dots gathered from the two slot tables one
// pixel column at a time, and the hover lookup. The Qt paint function (gui/plotpainter) only
// turns these results into strokes; a printed page will use the same results.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "columns.h"
#include "datafile.h"
#include "slottable.h"
#include "timestamp.h"

namespace vorn::viewer {

// The period shown and the time step of the labels.
struct ViewState {
    TimeStamp viewStart = 0, viewSpan = 0, viewMiddle = 0;
    int selectedField = -1;
    int stepLevel = 7, stepMultiple = 1;  // current time step
    bool stepFixed = false;               // the user chose the step ("+" / "-")
};

struct PlotLayout {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int labelWidth = 0;
    int plotLeft = 0, plotRight = 0, plotWidth = 0;
    int axisY = 0, plotTop = 0, plotHeight = 0;
};

struct PlotMargins {
    int left = 5, right = 5, top = 6, bottom = 0;
    int labelBand = 32;
};

bool columnVisible(const ColumnRecord& c, const PlotOptions& o);
int visibleAxisCount(const ColumnList& cols, const PlotOptions& o);

PlotLayout computeLayout(int width, int height, int labelWidth, int axisCount, const PlotMargins& m, bool print);

int timeToX(const PlotLayout& l, const ViewState& v, TimeStamp t);
TimeStamp pixelTime(const PlotLayout& l, const ViewState& v, int i);
int valueToY(const PlotLayout& l, const ColumnRecord& scale, double value);

// Step codes (8 - level) * 100 + multiple, coarsest first.
const std::vector<int>& fullStepList();
const std::vector<int>& shortStepList();
inline int stepLevel(int code) { return 8 - code / 100; }
inline int stepMultiple(int code) { return code % 100; }
// Automatic step: w1, w2 the widths of "999|" and "999...|".
void chooseStep(ViewState& v, int plotWidth, int w1, int w2);
// "+" (finer) and "-" (coarser) in the full list; the step becomes fixed.
void stepFiner(ViewState& v);
void stepCoarser(ViewState& v);

using TextWidth = std::function<int(const std::string&)>;

constexpr int kMaxTicksPerRow = 1000;

struct PlacedLabel {
    int centreX;
    std::string text;
};

struct TimeRow {
    int level = -1;
    std::vector<int> ticks;  // short ticks on the axis (lower row, hour and finer)
    std::vector<int> bars;   // bars through the row (long units, upper row)
    std::vector<int> grids;  // vertical grid lines (lower row, when vlines is set)
    std::vector<PlacedLabel> labels;
};

std::string lowerLabel(const DateParts& p, int level, int multiple);
std::string upperLabel(const DateParts& p, int level);
// The time part of an upper label (hour, minute or second level), for a label whose day the
// row has named already: "20", "14:07", "14:07:09".
std::string upperTimeLabel(const DateParts& p, int level);

TimeRow timeAxisRow(const PlotLayout& l, const ViewState& v, int level, int multiple, bool upper, int vlines,
                    const TextWidth& width);

struct ValueLabel {
    int y;
    std::string text;
    bool grid;
};
// Labels of a column's value axis; `scale` is the column whose scale maps values (the first
// column under one common scale).
std::vector<ValueLabel> valueAxisLabels(const PlotLayout& l, const ColumnRecord& c, const ColumnRecord& scale,
                                        bool print);
// "%.*f" formatting without the process locale.
std::string formatFixed(double v, int decimals);
// "%g" formatting without the process locale.
std::string formatShort(double v);
std::string statisticsLine(const ColumnRecord& c);

// A stroke of a curve: a line from (x1, y1) to (x2, y2), or a dot at (x1, y1).
struct CurveStroke {
    int x1, y1, x2, y2;
    bool dot;
};

struct CurveResult {
    std::vector<std::vector<CurveStroke>> strokes;  // per column
    int emptyColumns = 0;                           // pixel columns without data in the period
    bool zoomWanted = false;
};

// The curve walk over the pixel columns, gathering from the ZoomTable first and the
// OverviewTable where the ZoomTable has nothing.
void walkCurves(const PlotLayout& l, const ViewState& v, const ColumnList& cols, const PlotOptions& o,
                const SlotTable* overview, const SlotTable* zoom, bool fullPeriod, CurveResult& out);

// The slot of `table` nearest in time to t (binary search); -1 when the table is empty.
int nearestSlot(const SlotTable& table, TimeStamp t);

}  // namespace vorn::viewer

namespace vorn::viewer {

// What the status strip shows for the mouse at time t: the nearest slot of the ZoomTable or,
// when nearer, of the OverviewTable.
struct HoverInfo {
    bool valid = false;
    TimeStamp time = 0;
    std::vector<double> means;  // per column
};
HoverInfo hoverAt(const SlotTable* zoom, const SlotTable* overview, TimeStamp t);
// "05Mar2008 14:07:09:" followed by the means as "%g".
std::string hoverTimeText(const HoverInfo& h, bool withMilliseconds);

}  // namespace vorn::viewer
