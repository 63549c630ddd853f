// Converts dialog units to pixels through the metrics of the dialog's font:
// a horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height, so the dialog keeps its proportions
// with any font.
#pragma once

#include <QFontMetrics>
#include <QRect>

namespace glyph {

struct DialogUnits {
    int baseX;  // average character width in pixels
    int baseY;  // character height in pixels
};

DialogUnits dialogUnitsOf(const QFontMetrics& metrics);

int unitsToPixelsX(const DialogUnits& units, int x);
int unitsToPixelsY(const DialogUnits& units, int y);
QRect unitsToPixels(const DialogUnits& units, int x, int y, int width, int height);

}  // namespace glyph
