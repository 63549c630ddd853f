/*
 * Paints the plot and the status strip with QPainter from values the core plot model computes.
 * paintPlot first gets its layout from plotLayout. It then draws, in order, the background, the
 * axes, two time rows, the value axes with grid and statistics lines, and the curves. It records
 * the layout, each column's axis x and marker range, the curve strokes and whether a zoom load is
 * wanted into the PlotPaintResult. It also rewrites the step in the caller's ViewState unless
 * stepFixed is set. Both paint functions save and restore the painter, so the caller's pen and
 * font survive.
 */
#include "plotpainter.h"

#include <QFontMetrics>

#include "colours.h"

namespace vorn::viewer {
namespace {

// The rectangle is centred on cx with one pixel of slack on each side. A text 20 wide at cx 100
// gets x 89 and width 22, and TextDontClip keeps wider text visible.
void drawCentred(QPainter& p, int cx, int cy, const QString& text, const QFontMetrics& fm) {
    int w = fm.horizontalAdvance(text);
    p.drawText(QRect(cx - w / 2 - 1, cy - fm.height() / 2, w + 2, fm.height()), Qt::AlignCenter | Qt::TextDontClip,
               text);
}

}  // namespace

Qt::PenStyle gridPenStyle(int style) {
    switch (style) {
    case GridSolid:
        return Qt::SolidLine;
    case GridDash:
        return Qt::DashLine;
    case GridDot:
        return Qt::DotLine;
    case GridDashDot:
        return Qt::DashDotLine;
    case GridDashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::NoPen;
    }
}

// The low byte is red, the next green and the third blue; the top byte is ignored. 0x0000FF gives
// QColor(255, 0, 0).
QColor toQColor(std::uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

QFont plotFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(10);
    return f;
}

PlotLayout plotLayout(const QFontMetrics& fm, QSize size, const PlotPaintInput& in) {
    // The static empty list keeps the reference valid when in.columns is null.
    static const ColumnList kNoColumns;
    const ColumnList& cols = in.columns ? *in.columns : kNoColumns;
    const PlotOptions& o = in.options;
    // Value axes are at least "9999" wide, wider when a label needs it (a sign, decimals), so no
    // label runs into its neighbour or off the left edge.
    int labelWidth = fm.horizontalAdvance(QStringLiteral("9999"));
    const int axisCount = visibleAxisCount(cols, o);
    PlotLayout l = computeLayout(size.width(), size.height(), labelWidth, axisCount, in.margins, in.print);
    int widest = 0;
    for (const ColumnRecord& c : cols) {
        if (!columnVisible(c, o)) continue;
        // With y1y every axis uses the first column's scale, so only the first visible column is
        // measured before the loop breaks.
        for (const ValueLabel& v : valueAxisLabels(l, c, o.y1y ? cols[0] : c, in.print))
            widest = std::max(widest, fm.horizontalAdvance(QString::fromLatin1(v.text.c_str()) + QLatin1Char(' ')));
        if (o.y1y) break;
    }
    // The layout is computed a second time only when some label is wider than "9999". The labels
    // are measured against the first layout.
    if (widest <= labelWidth) return l;
    return computeLayout(size.width(), size.height(), widest, axisCount, in.margins, in.print);
}

void paintPlot(QPainter& p, QSize size, const PlotPaintInput& in, ViewState& view, PlotPaintResult& out) {
    static const ColumnList kNoColumns;
    const ColumnList& cols = in.columns ? *in.columns : kNoColumns;
    const PlotOptions& o = in.options;
    const QColor background = toQColor(backgroundColour(o.background));
    p.save();
    // Printed output gets no fill.
    if (!in.print) p.fillRect(QRect(QPoint(0, 0), size), background);  // paper stays white
    QFont font = plotFont();
    // A fontPixels of zero or less keeps plotFont's 10 pixels.
    if (in.fontPixels > 0) font.setPixelSize(in.fontPixels);
    p.setFont(font);
    // Measuring against the device makes widths match its resolution; the same metrics go to
    // plotLayout.
    const QFontMetrics fm(p.font(), p.device());  // the device's own metrics, as the print pass
    auto width = [&](const std::string& s) {
        return fm.horizontalAdvance(QString::fromLatin1(s.data(), int(s.size())));
    };

    // 1. Layout.
    PlotLayout l = plotLayout(fm, size, in);
    const int labelWidth = l.labelWidth;
    out.layout = l;
    // Columns that are hidden, share a scale, or are skipped while a marker is dragged keep -1 and
    // a {0, 0} marker range.
    out.axisX.assign(cols.size(), -1);
    out.markerY.assign(cols.size(), {0, 0});

    // 2. Text and axis colour: white on a black background on screen.
    const bool inverse = !in.print && backgroundColour(o.background) == 0x000000;
    const QColor ink = inverse ? Qt::white : Qt::black;
    const QColor gridColour = ink;

    // 3. Axes.
    p.setPen(QPen(ink, 1));
    p.drawLine(l.plotRight, l.axisY, l.plotLeft, l.axisY);
    p.drawLine(l.plotLeft, l.axisY, l.plotLeft, l.plotTop);

    // 4. Time axis: the chosen step below, its coarser unit above.
    if (!view.stepFixed) chooseStep(view, l.plotWidth, width("999|"), width("999...|"));
    const int h = fm.height();
    // The lower time row is a quarter of labelBand below the axis and the upper row three
    // quarters; with labelBand 32 these are 8 and 24.
    const int lowerY = l.axisY + 8 * in.margins.labelBand / 32;
    const int upperY = l.axisY + 24 * in.margins.labelBand / 32;
    struct TimeRowPlace {
        int level, multiple, y;
        bool upper;
    };
    const TimeRowPlace rows[] = {{view.stepLevel, view.stepMultiple, lowerY, false},
                                 {std::min(view.stepLevel - 1, 5), 1, upperY, true}};
    for (const TimeRowPlace& r : rows) {
        TimeRow row = timeAxisRow(l, view, r.level, r.multiple, r.upper, o.vlines, width);
        p.setPen(QPen(ink, 1));
        // Ticks cross the axis by h/4 on each side; bars are a full text height at their row.
        for (int x : row.ticks) p.drawLine(x, l.axisY - h / 4, x, l.axisY + h / 4);
        for (int x : row.bars) p.drawLine(x, r.y - h / 2, x, r.y + h / 2);
        for (const auto& lab : row.labels) drawCentred(p, lab.centreX, r.y, QString::fromLatin1(lab.text.c_str()), fm);
        if (!row.grids.empty()) {
            p.setPen(QPen(gridColour, 1, gridPenStyle(o.vlines)));
            for (int x : row.grids) p.drawLine(x, l.axisY, x, l.plotTop);
        }
    }

    // 5. Value axes, grid lines and statistics lines.
    const bool statistics = in.print || (in.data && !in.data->loading && !in.data->zoomReading);
    if (!in.markerDragging && !cols.empty()) {
        // The first axis's labels end at x0 + labelWidth, and each further axis moves right by
        // labelWidth.
        int axisX = l.x0 + labelWidth;
        int statY = l.plotTop;
        const int statHeight = fm.height();
        bool axisDrawn = false;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const ColumnRecord& c = cols[i];
            if (!columnVisible(c, o)) continue;
            const ColumnRecord& scale = o.y1y ? cols[0] : c;
            const QColor colour = toQColor(curveColour(c.colour));
            const bool hasAxis = !(o.y1y && axisDrawn);
            if (hasAxis) {
                out.axisX[i] = axisX;
                for (const ValueLabel& v : valueAxisLabels(l, c, scale, in.print)) {
                    QString text = QString::fromLatin1(v.text.c_str());
                    // A curve colour equal to the background would hide its labels, so ink is used
                    // instead.
                    p.setPen(colour == background ? ink : colour);
                    p.drawText(QRect(axisX - labelWidth, v.y - h / 2, labelWidth - 2, h),
                               Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, text);
                    if (v.grid) {
                        p.setPen(QPen(colour, 1, gridPenStyle(c.gridStyle)));
                        p.drawLine(l.plotLeft, v.y, l.plotRight, v.y);
                    }
                }
                // Marker y values are clamped to the plot. Since y grows downward, minY <= maxY
                // means an empty or inverted range, such as min equal to max, and the full plot
                // height is used instead.
                int maxY = std::max(valueToY(l, scale, c.max), l.plotTop);
                int minY = std::min(valueToY(l, scale, c.min), l.axisY);
                if (minY <= maxY) {
                    minY = l.axisY;
                    maxY = l.plotTop;
                }
                out.markerY[i] = {minY, maxY};
                axisX += labelWidth;
                axisDrawn = true;
            }
            if (statistics) {
                p.setPen(colour);
                std::string line = statisticsLine(c);
                p.drawText(QPoint(l.plotLeft + 10, statY + fm.ascent()), QString::fromLatin1(line.c_str()));
            }
            // statY advances for every visible column, with or without an axis or statistics, so
            // each column keeps its own line.
            statY += statHeight;
        }
    }

    // 6. Curves.
    if (in.data) {
        // Requires exact equality with the file's full period.
        const bool fullPeriod = view.viewStart == in.data->fullStart && view.viewSpan == in.data->fullSpan;
        walkCurves(l, view, cols, o, in.data->overview.get(), in.data->zoom.get(), fullPeriod, out.curves);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (std::size_t i = 0; i < out.curves.strokes.size() && i < cols.size(); ++i) {
            const ColumnRecord& c = cols[i];
            const auto& strokes = out.curves.strokes[i];
            if (strokes.empty()) continue;
            // Line styles 0..4 give pen widths 1..5, and styles above 4 give lineStyle - 4: 5
            // gives 1, 8 gives 4.
            const int penWidth = c.lineStyle <= 4 ? c.lineStyle + 1 : c.lineStyle - 4;
            const QColor colour = toQColor(curveColour(c.colour));
            // Joined strokes go out as polylines of at most kCurvePiecePoints points, each piece
            // starting where the last ended: a wide pen's outline is filled at a cost that grows
            // faster than its length, so one long jagged polyline costs tens of milliseconds where
            // short pieces cost one or two. Round caps and joins cost more than they show.
            const QPen linePen(colour, penWidth, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
            // The square cap makes a single point show as a square as wide as the pen.
            const QPen dotPen(colour, penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            QPolygon run;
            // penSet remembers the last pen set, so setPen is only called when the pen changes.
            const QPen* penSet = nullptr;
            auto usePen = [&](const QPen& pen) {
                if (penSet != &pen) p.setPen(pen);
                penSet = &pen;
            };
            auto flush = [&] {
                // A run with a single point is dropped without drawing.
                if (run.size() >= 2) {
                    usePen(linePen);
                    p.drawPolyline(run);
                }
                run.clear();
            };
            for (const CurveStroke& s : strokes) {
                // A dot ends the current polyline and is drawn alone.
                if (s.dot) {
                    flush();
                    usePen(dotPen);
                    if (s.x1 == s.x2 && s.y1 == s.y2) p.drawPoint(s.x1, s.y1);
                    else
                        p.drawLine(s.x1, s.y1, s.x2, s.y2);
                    continue;
                }
                // A stroke that does not continue from the run's last point starts a new run.
                if (run.isEmpty() || run.last() != QPoint(s.x1, s.y1)) {
                    flush();
                    run << QPoint(s.x1, s.y1);
                } else if (run.size() >= kCurvePiecePoints) {
                    const QPoint joint = run.last();
                    flush();
                    run << joint;
                }
                run << QPoint(s.x2, s.y2);
            }
            // Draws the run left open after the last stroke.
            flush();
        }
        out.zoomWanted = out.curves.zoomWanted;
    }
    p.restore();
}

void paintStatusStrip(QPainter& p, QSize size, const HoverInfo& hover, const ColumnList& columns,
                      bool withMilliseconds) {
    p.save();
    // The strip is always cleared to white; text follows only for a valid hover.
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (hover.valid) {
        p.setFont(plotFont());
        const QFontMetrics fm(p.font());
        // The baseline (height + ascent - descent) / 2 centres the text vertically.
        const int y = (size.height() + fm.ascent() - fm.descent()) / 2;
        QString text = QString::fromLatin1(hoverTimeText(hover, withMilliseconds).c_str());
        p.setPen(Qt::black);
        p.drawText(2, y, text);
        int x = 2 + fm.horizontalAdvance(text) + 10;
        for (std::size_t i = 0; i < hover.means.size(); ++i) {
            // Means without a matching column are drawn in black (0).
            std::uint32_t colour = i < columns.size() ? curveColour(columns[i].colour) : 0;
            // White curves would vanish on the white strip, so their values are drawn in black.
            p.setPen(colour == 0xFFFFFF ? QColor(Qt::black) : toQColor(colour));
            QString v = QString::fromLatin1(formatShort(hover.means[i]).c_str());
            p.drawText(x, y, v);
            x += fm.horizontalAdvance(v) + 10;
        }
    }
    p.restore();
}

}  // namespace vorn::viewer
