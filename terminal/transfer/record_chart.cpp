/*
 * Paints a RecordRing onto any QPainter, either as text lines or as a strip chart. Both styles
 * walk the records newest first through recordRingNewest. They stop at the first unused slot or at
 * the top or left edge.
 */
#include "transfer/record_chart.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <limits>

QColor recordValueColour(int i) {
    static const QColor colours[10] = {
        QColor(255, 0, 0),   QColor(0, 255, 0),     QColor(0, 0, 255), QColor(255, 255, 0), QColor(0, 255, 255),
        QColor(255, 0, 255), QColor(192, 192, 192), QColor(128, 0, 0), QColor(0, 128, 0),   QColor(0, 0, 128),
    };
    // Positions outside 0..9 take the first or the last colour.
    return colours[std::clamp(i, 0, 9)];
}

namespace {

void paintText(QPainter& p, QSize size, const RecordRing& ring) {
    p.setPen(Qt::black);
    // The newest line's top is 19 pixels above the bottom edge, and each older line sits 16 pixels
    // higher. At height 100, lines start at y = 81, 65, 49, 33, 17, 1, so six lines fit.
    int y = size.height() - 19;
    for (int i = 0; i < RecordRing::kSize && y >= 0; ++i, y -= 16) {
        const DisplayRecord* r = recordRingNewest(ring, i);
        if (!r) break;
        // y is the top of a 16-pixel text line.
        p.drawText(QRect(2, y, size.width() - 2, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(r->text.data(), static_cast<int>(r->text.size())));
    }
}

void paintChart(QPainter& p, QSize size, const RecordRing& ring) {
    float lo[10], hi[10];
    // The range of each value position is taken over every used record in the ring, not only the
    // records that fit on screen.
    std::fill(lo, lo + 10, std::numeric_limits<float>::max());
    std::fill(hi, hi + 10, std::numeric_limits<float>::lowest());
    int used = 0;
    for (const DisplayRecord& r : ring.records) {
        if (!r.used) continue;
        ++used;
        for (int i = 0; i < r.valueCount; ++i) {
            lo[i] = std::min(lo[i], r.values[static_cast<std::size_t>(i)]);
            hi[i] = std::max(hi[i], r.values[static_cast<std::size_t>(i)]);
        }
    }
    // With more than 200 records, columns and lines are 1 pixel wide; otherwise they are 2 pixels.
    const int w = used > 200 ? 1 : 2;
    const double span = size.height() - w;
    int x = size.width() - w;
    for (int k = 0; k < RecordRing::kSize && x >= 0; ++k, x -= w) {
        const DisplayRecord* r = recordRingNewest(ring, k);
        if (!r) break;
        for (int i = 0; i < r->valueCount; ++i) {
            // lo maps to the bottom (y = span) and hi to the top (y = 0). A value that never
            // changes is drawn at span*i/10. With span 100, constant value position 3 gets s = 30,
            // so y = 70, which keeps flat lines apart.
            double s = hi[i] > lo[i] ? (r->values[static_cast<std::size_t>(i)] - lo[i]) * span / (hi[i] - lo[i])
                                     : span * i / 10.0;
            int y = static_cast<int>(span - s);
            p.setPen(QPen(recordValueColour(i), w));
            p.drawLine(x, y, x + w, y);
        }
    }
}

}  // namespace

void paintRecordRing(QPainter& painter, QSize size, const RecordRing& ring, bool graphic) {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (graphic) paintChart(painter, size, ring);
    else
        paintText(painter, size, ring);
}
