// The data page's row drawing.
#include "inputs/data_rows_paint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "inputs/value_scale.h"

namespace {

// kOlive draws the history graph's grid and the time axis's ticks. kFace fills the background of
// the bar, both scales, the level bar and the time axis.
const QColor kOlive(128, 128, 0);
const QColor kFace(240, 240, 240);

// A pixel coordinate from a double, clamped far outside any item.
int px(double v) {
    // NaN and infinities become 0. Finite values are clamped to ±100000 before rounding, so the
    // int conversion cannot overflow: 1e12 gives 100000, and 2.5 rounds to 3.
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, -100000.0, 100000.0)));
}

// Formats one double with a printf format taken from scaleFormat. snprintf cuts output longer than
// 399 characters, and the result is read as Latin-1.
QString formatted(const char* format, double v) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, v);
    return QString::fromLatin1(buffer);
}

// True when either end is NaN or infinite, or both ends are equal. Each painter with a scale then
// draws only its background, which also keeps range from being zero in the divisions below.
bool emptyScale(float lo, float hi) { return !(std::isfinite(lo) && std::isfinite(hi)) || hi == lo; }

}  // namespace

// Unpacks 0xRRGGBB: 0x1020FF gives red 16, green 32 and blue 255. Bits above the low 24 are
// ignored.
QColor colourOf(std::uint32_t c) {
    return QColor(static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255), static_cast<int>(c & 255));
}

// Each part is masked to 8 bits, so 256 packs as 0 and -1 as 255. colourOf(colourValue(r, g, b))
// gives back r, g and b when they lie in 0 to 255.
std::uint32_t colourValue(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r & 255) << 16) | (static_cast<std::uint32_t>(g & 255) << 8) |
           static_cast<std::uint32_t>(b & 255);
}

// Items 0 to 3 and 9 have fixed places. The bar (4) runs from x 228 to 20 pixels short of the
// right edge, and the horizontal scale (5) sits under it, out to the edge. In history views the
// level bar (7) and vertical scale (8) are anchored to the right edge, and the graph (6) takes the
// rest; all three are the row height minus 4 tall. With w 600 the bar spans 228..579 and item 8
// spans 540..599. Widths never drop below 1, and unknown numbers give an empty rect.
QRect rowItemRect(int item, int w, ViewKind view) {
    const int h = rowHeight(view);
    switch (item) {
    case 0:
        return {10, 2, 60, 18};
    case 1:
        return {75, 0, 60, 18};
    case 2:
        return {140, 0, 60, 18};
    case 9:
        return {140, 20, 60, 18};
    case 3:
        return {205, 0, 18, 18};
    case 4:
        return {228, 0, std::max(1, w - 248), 18};
    case 5:
        return {208, 18, std::max(1, w - 208), 14};
    case 6:
        return {228, 0, std::max(1, w - 305), h - 4};
    case 7:
        return {w - 78, 0, 18, h - 4};
    case 8:
        return {w - 60, 0, 60, h - 4};
    default:
        return {};
    }
}

QRect rowItemRect(int item, int w, ViewKind view, int labelWidth) {
    // The label width is clamped to kRowLabelWidth..kRowLabelWidthMax, and only the excess over
    // the minimum shifts things. labelWidth 100 gives extra 40 and a 100-wide label. Every other
    // item is laid out for a row 40 narrower and then moved 40 right, so right-anchored items
    // still end at the row's edge.
    const int extra = std::clamp(labelWidth, kRowLabelWidth, kRowLabelWidthMax) - kRowLabelWidth;
    if (item == 0) return {10, 2, kRowLabelWidth + extra, 18};
    return rowItemRect(item, std::max(1, w - extra), view).translated(extra, 0);
}

bool rowItemShown(int item, ViewKind view) {
    // Bar view shows items 4 and 5, the history views show 6 to 9, and 0 to 3 show in every view.
    const bool bar = view == ViewKind::Bar;
    if (item == 4 || item == 5) return bar;
    if (item >= 6 && item <= 9) return !bar;
    return true;
}

void paintSwatch(QPainter& p, QSize size, std::uint32_t colour) {
    // The outline is drawn at width - 1 and height - 1 so that its right and bottom edges fall
    // inside the area.
    p.fillRect(QRect(QPoint(0, 0), size), colourOf(colour));
    p.setPen(Qt::black);
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
}

void paintBar(QPainter& p, QSize size, const ChannelSamples& s, const std::string& unit) {
    p.fillRect(QRect(QPoint(0, 0), size), kFace);
    if (emptyScale(s.scaleMin, s.scaleMax) || !s.value) return;
    const double range = static_cast<double>(s.scaleMax) - s.scaleMin;
    // This is the fraction of the scale reached, clamped to 0..1 so that values outside the scale
    // fill nothing or everything. A scale of 0 to 200, value 50 and width 100 give 0.25 and a
    // 25-pixel fill. A scale whose maximum is below its minimum still works, because range is then
    // negative as well.
    const double part = (static_cast<double>(*s.value) - s.scaleMin) / range;
    const int w = px(std::clamp(part, 0.0, 1.0) * size.width());
    p.fillRect(0, 0, w, size.height(), colourOf(s.colour));
    p.setPen(Qt::black);
    // The value is drawn centred over the fill, in a format scaleFormat picks from a hundredth of
    // the range.
    QString text = formatted(scaleFormat(range / 100), *s.value);
    if (!unit.empty()) text += QLatin1Char(' ') + QString::fromStdString(unit);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
}

void paintHorizontalScale(QPainter& p, QSize size, float scaleMin, float scaleMax) {
    p.fillRect(QRect(QPoint(0, 0), size), kFace);
    if (emptyScale(scaleMin, scaleMax)) return;
    const double lo = scaleMin, hi = scaleMax, range = hi - lo;
    // Twenty pixels are kept at each end so that the end labels can be centred on their ticks. A
    // strip too narrow for that draws only the background.
    const int usable = size.width() - 40;
    if (usable <= 0) return;
    const QFontMetrics metrics = p.fontMetrics();
    const char* format = scaleFormat(std::fabs(range) / 10);
    // The wider of the two end values' texts is passed, with the usable width, to
    // horizontalLabelStep to choose the label step.
    const int labelWidth =
        std::max(metrics.horizontalAdvance(formatted(format, lo)), metrics.horizontalAdvance(formatted(format, hi)));
    const double step = horizontalLabelStep(range, usable, labelWidth);
    if (step <= 0) return;
    // Maps lo to x 20 and hi to x 20 + usable. Width 240 and a scale of 0 to 100 give usable 200,
    // and value 50 lands at x 120.
    auto xOf = [&](double v) { return 20 + (v - lo) * usable / range; };
    p.setPen(Qt::black);
    // Minor ticks are 2 pixels tall and spaced at niceStep of half the label step. The major ticks
    // below are 4 pixels tall.
    for (double v : scaleValues(lo, hi, niceStep(step / 2, false))) p.drawLine(px(xOf(v)), 0, px(xOf(v)), 1);
    for (double v : scaleValues(lo, hi, step)) {
        const int x = px(xOf(v));
        p.drawLine(x, 0, x, 3);
        const QString t = formatted(format, v);
        const int tw = metrics.horizontalAdvance(t);
        // A label that would cross either edge is skipped, but its tick stays.
        if (x - tw / 2 < 0 || x + tw / 2 > size.width()) continue;
        p.drawText(x - tw / 2, size.height() - 1, t);
    }
}

void paintVerticalScale(QPainter& p, QSize size, float scaleMin, float scaleMax) {
    p.fillRect(QRect(QPoint(0, 0), size), kFace);
    if (emptyScale(scaleMin, scaleMax)) return;
    const double lo = scaleMin, hi = scaleMax, range = hi - lo;
    const QFontMetrics metrics = p.fontMetrics();
    const double step = verticalLabelStep(range, size.height(), metrics.height());
    if (step <= 0) return;
    const char* format = scaleFormat(step);
    p.setPen(Qt::black);
    for (double v : scaleValues(lo, hi, step)) {
        // hi maps to the top (y 0) and lo to the bottom. Height 62, a scale of 0 to 100 and value
        // 50 give y 31.
        const int y = px(size.height() * (hi - v) / range);
        p.drawLine(0, y, 1, y);
        // The baseline centres the text on its tick. It is clamped between the ascent and the
        // height so the top and bottom labels stay whole inside the strip.
        const int base = std::clamp(y + metrics.ascent() / 2, metrics.ascent(), size.height());
        p.drawText(3, base, formatted(format, v));
    }
}

void paintLevel(QPainter& p, QSize size, const ChannelSamples& s) {
    p.fillRect(QRect(QPoint(0, 0), size), kFace);
    if (emptyScale(s.scaleMin, s.scaleMax) || !s.value) return;
    const double range = static_cast<double>(s.scaleMax) - s.scaleMin;
    // The fill runs from this y to the bottom, clamped to the strip. Height 62, a scale of 0 to
    // 100 and value 75 give top 15.5, which rounds to 16, and a 46-pixel fill.
    const double top = std::clamp(size.height() * (s.scaleMax - static_cast<double>(*s.value)) / range, 0.0,
                                  static_cast<double>(size.height()));
    p.fillRect(0, px(top), size.width(), size.height() - px(top), colourOf(s.colour));
}

// Spreads the kHistoryLength slots over the width with integer division. The oldest slot, i =
// -(kHistoryLength - 1), sits at x 0, and the newest, i = 0, sits at width - 1.
int historyX(int i, int width) { return (width - 1) * (i + kHistoryLength - 1) / (kHistoryLength - 1); }

void paintHistory(QPainter& p, QSize size, const ChannelSamples& s, bool minutes, std::int64_t lastIndex) {
    p.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    if (emptyScale(s.scaleMin, s.scaleMax)) return;
    const double lo = s.scaleMin, hi = s.scaleMax, range = hi - lo;
    const int w = size.width(), h = size.height();
    p.setPen(QPen(kOlive, 0));
    // Grid lines use the same step rule as paintVerticalScale, so with the same height and font
    // they line up with that scale's labels.
    const double step = verticalLabelStep(range, h, p.fontMetrics().height());
    for (double v : scaleValues(lo, hi, step)) {
        const int y = px(h * (hi - v) / range);
        p.drawLine(0, y, w - 1, y);
    }
    const History& history = minutes ? s.minuteHistory : s.secondHistory;
    // Draws a vertical grid line at each sample whose counter is a multiple of 10. For negative
    // counters % yields 0 or a negative remainder, so the test still holds.
    for (int i = -(kHistoryLength - 1); i <= 0; ++i)
        if ((lastIndex + i) % 10 == 0) p.drawLine(historyX(i, w), 0, historyX(i, w), h - 1);
    // Joined runs of samples as polylines: one call per run instead of one per segment.
    p.setPen(QPen(colourOf(s.colour), 0));
    QPolygon run;
    run.reserve(kHistoryLength);
    // Draws the current run, drawing a lone sample as a point, and then empties it. It is called
    // at each gap and once after the loop.
    auto flush = [&] {
        if (run.size() == 1) p.drawPoint(run.front());
        else if (run.size() > 1)
            p.drawPolyline(run);
        run.clear();
    };
    for (int i = -(kHistoryLength - 1); i <= 0; ++i) {
        const std::int64_t counter = lastIndex + i;
        // The history is a ring indexed by counter modulo kHistoryLength, normalised so that a
        // negative counter maps into range; counter -1 gives slot kHistoryLength - 1.
        const Sample& sample =
            history[static_cast<std::size_t>(((counter % kHistoryLength) + kHistoryLength) % kHistoryLength)];
        // A missing sample ends the run, so the line breaks across a gap instead of joining the
        // samples on either side of it.
        if (!sample) {
            flush();
            continue;
        }
        run.append(QPoint(historyX(i, w), px(h * (hi - static_cast<double>(*sample)) / range)));
    }
    flush();
}

Sample historySampleAt(const ChannelSamples& s, bool minutes, std::int64_t lastIndex, int x, int width) {
    // A width below 2 would divide by zero below.
    if (width < 2) return std::nullopt;
    // Inverts historyX by rounding x to the nearest slot: x 0 gives the oldest sample, and x width
    // - 1 gives i = 0, the newest.
    const int i = static_cast<int>(std::lround(static_cast<double>(x) * (kHistoryLength - 1) / (width - 1))) -
                  (kHistoryLength - 1);
    // An x outside the graph gives no sample. Slots are read from the same ring, in the same way
    // as paintHistory.
    if (i < -(kHistoryLength - 1) || i > 0) return std::nullopt;
    const std::int64_t counter = lastIndex + i;
    const History& history = minutes ? s.minuteHistory : s.secondHistory;
    return history[static_cast<std::size_t>(((counter % kHistoryLength) + kHistoryLength) % kHistoryLength)];
}

void paintTimeAxis(QPainter& p, QSize size, bool minutes, std::int64_t lastIndex) {
    p.fillRect(QRect(QPoint(0, 0), size), kFace);
    const int w = size.width();
    // Ticks span x 20 to width - 21, so a width of 41 or less leaves no room.
    if (w <= 41) return;
    const QFontMetrics metrics = p.fontMetrics();
    const int zero = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    // The spacing depends on how many '0' widths fit. Width 640 with 7-pixel digits gives 600 * 60
    // / 120 / 7 = 42, so every 10th unit is labelled. Below 12 only whole minutes or hours are
    // labelled, and below 30 every half.
    const int density = (w - 40) * 60 / 120 / zero;
    const int every = density < 12 ? 60 : density < 30 ? 30 : 10;
    for (int i = -(kHistoryLength - 1); i <= 0; ++i) {
        const std::int64_t t = lastIndex + i;  // seconds, or minutes
        // The position within the minute (seconds view) or the hour (minutes view), kept in 0..59
        // for negative t.
        const std::int64_t unit = ((t % 60) + 60) % 60;
        if (unit % every != 0) continue;
        const int x = 20 + (i + kHistoryLength - 1) * (w - 41) / (kHistoryLength - 1);
        const std::int64_t upper = ((t / 60) % (minutes ? 24 : 60) + (minutes ? 24 : 60)) % (minutes ? 24 : 60);
        QString text;
        // Away from the mark only the two-digit unit shows. On it, the minutes view shows hour:00
        // and the seconds view hour:minute; t 3720 seconds gives 01:02.
        if (unit != 0) {
            text = QString::asprintf("%02d", static_cast<int>(unit));
        } else if (minutes) {
            text = QString::asprintf("%02d:00", static_cast<int>(upper));
        } else {
            const std::int64_t hour = (((t / 3600) % 24) + 24) % 24;
            text = QString::asprintf("%02d:%02d", static_cast<int>(hour), static_cast<int>(upper));
        }
        p.setPen(kOlive);
        // Draws a 5-pixel olive tick at the bottom edge, with the label's baseline just above it
        // and the label centred on x.
        p.drawLine(x, size.height() - 5, x, size.height() - 1);
        p.setPen(Qt::black);
        const int tw = metrics.horizontalAdvance(text);
        p.drawText(x - tw / 2, size.height() - 6, text);
    }
}

void paintDataRow(QPainter& p, QSize size, const ChannelSamples& s, ViewKind view, std::int64_t lastIndex,
                  const std::string& label) {
    const int w = size.width();
    // Draws one item in its own coordinates. The painter is moved to the item's corner and clipped
    // to its size, and save/restore keeps the transform, clip and pen from reaching the next item.
    auto at = [&](int item, const auto& paint) {
        if (!rowItemShown(item, view)) return;
        const QRect r = rowItemRect(item, w, view);
        p.save();
        p.translate(r.topLeft());
        p.setClipRect(QRect(QPoint(0, 0), r.size()));
        paint(r.size());
        p.restore();
    };
    p.setPen(Qt::black);
    // The label is drawn straight into item 0's place without a clip. The edit boxes 1, 2 and 9
    // are not drawn.
    p.drawText(rowItemRect(0, w, view), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(label));
    at(3, [&](QSize z) { paintSwatch(p, z, s.colour); });
    // The bar here carries no unit text.
    at(4, [&](QSize z) { paintBar(p, z, s); });
    at(5, [&](QSize z) { paintHorizontalScale(p, z, s.scaleMin, s.scaleMax); });
    at(6, [&](QSize z) { paintHistory(p, z, s, view == ViewKind::HistoryMinutes, lastIndex); });
    at(7, [&](QSize z) { paintLevel(p, z, s); });
    at(8, [&](QSize z) { paintVerticalScale(p, z, s.scaleMin, s.scaleMax); });
}
