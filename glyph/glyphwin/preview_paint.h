// Draws the preview of a picture: a white area with each grid pixel (x, y)
// at (x, 197 - y), so grid row 0 (the bottom of the picture) lies on line
// 197; whatever falls outside the area is cut.
#pragma once

#include "bitmap_image.h"

#include <QPainter>
#include <QSize>

namespace glyph {

inline constexpr int kPreviewBaseLine = 197;

void paintPreview(QPainter& painter, const QSize& size, const BitmapImage& image);

}  // namespace glyph
