/*
 * Paints a BitmapImage into a preview area and flips its rows, so grid row y lands on screen line
 * kPreviewBaseLine - y. Only the rows and columns that fall inside the area are copied into a
 * temporary QImage, which is then drawn in one call.
 */
#include "preview_paint.h"

#include <QImage>
#include <algorithm>

namespace glyph {

void paintPreview(QPainter& painter, const QSize& size, const BitmapImage& image) {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (image.empty()) return;
    // Only the part that lands inside the area is converted.
    const int columns = std::min(image.width, size.width());
    const int topGridRow = std::min(image.height - 1, kPreviewBaseLine);
    const int bottomGridRow = std::max(0, kPreviewBaseLine - size.height() + 1);
    if (columns <= 0 || topGridRow < bottomGridRow) return;
    QImage view(columns, topGridRow - bottomGridRow + 1, QImage::Format_RGB32);
    for (int y = topGridRow; y >= bottomGridRow; --y) {
        auto* line = reinterpret_cast<QRgb*>(view.scanLine(topGridRow - y));
        for (int x = 0; x < columns; ++x) {
            const std::uint32_t c = image.at(x, y);
            // The stored pixel has red in its low byte, so the three bytes are taken apart and
            // passed to qRgb in red, green, blue order.
            line[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
    }
    painter.drawImage(QPoint(0, kPreviewBaseLine - topGridRow), view);
}

}  // namespace glyph
