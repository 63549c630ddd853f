/*
 * Finds a font's dialog base units and scales dialog-unit values to pixels: x times baseX/4, y
 * times baseY/8, truncated by integer division.
 */
#include "dialog_units.h"

#include <QString>

namespace glyph {

DialogUnits dialogUnitsOf(const QFontMetrics& metrics) {
    const int alphabetWidth =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // With a 312-pixel alphabet: 312/26 = 12, then (12 + 1) / 2 = 6, the rounded mean width of its
    // 52 letters.
    return {(alphabetWidth / 26 + 1) / 2, metrics.height()};
}

int unitsToPixelsX(const DialogUnits& units, int x) { return x * units.baseX / 4; }

int unitsToPixelsY(const DialogUnits& units, int y) { return y * units.baseY / 8; }

QRect unitsToPixels(const DialogUnits& units, int x, int y, int width, int height) {
    return QRect(unitsToPixelsX(units, x), unitsToPixelsY(units, y), unitsToPixelsX(units, width),
                 unitsToPixelsY(units, height));
}

}  // namespace glyph
