// The plot's paint function: draws the axes, the two rows of time labels, the value axes with
// their grid lines and statistics lines, and the curves of a data file for the period shown,
// on any QPainter (the plot window, an image in a test, a printed page). The computations come
// from the core's plot model; this file only strokes them, a curve in short polylines (a pixel
// column holds at most two points of a curve, so a repaint costs the same for any data).
// paintStatusStrip draws the values under the mouse.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QSize>

#include "datafile.h"
#include "plotmodel.h"

namespace vorn::viewer {

// The most points a curve hands the painter in one polyline (see paintPlot).
constexpr int kCurvePiecePoints = 16;

QColor toQColor(std::uint32_t bgr);
QFont plotFont();
// The pen of a grid style (GridPen in colours.h); GridNone and unknown styles draw nothing.
Qt::PenStyle gridPenStyle(int style);

struct PlotPaintInput {
    const DataFileState* data = nullptr;  // tables, load flags, full period
    const ColumnList* columns = nullptr;  // the columns as shown (settings and user edits applied)
    PlotOptions options;
    bool print = false;
    bool markerDragging = false;  // value axes are left out while a marker is dragged
    PlotMargins margins;
    int fontPixels = 0;  // the plot font's height; 0: the screen's
};

struct PlotPaintResult {
    PlotLayout layout;
    CurveResult curves;
    std::vector<int> axisX;                    // per column, -1 without an axis
    std::vector<std::pair<int, int>> markerY;  // per column: min and max marker
    bool zoomWanted = false;
};

// The plot's layout for the font and size: value axes as wide as their widest label, at least
// "9999". The print pass reads its pixel columns for this same layout.
PlotLayout plotLayout(const QFontMetrics& fm, QSize size, const PlotPaintInput& in);

// Paints the whole plot into the rectangle (0, 0, size); the step in `view` is chosen again
// unless the user fixed it.
void paintPlot(QPainter& p, QSize size, const PlotPaintInput& in, ViewState& view, PlotPaintResult& out);

void paintStatusStrip(QPainter& p, QSize size, const HoverInfo& hover, const ColumnList& columns,
                      bool withMilliseconds);

}  // namespace vorn::viewer
