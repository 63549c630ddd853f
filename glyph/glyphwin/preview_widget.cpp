/*
 * A framed widget that draws a referenced image with paintPreview inside its frame.
 */
#include "preview_widget.h"

#include "preview_paint.h"

#include <QPainter>

namespace glyph {

// Only a reference is kept, so the image must outlive the widget, and each repaint shows the
// image's current contents.
PreviewWidget::PreviewWidget(const BitmapImage& image, QWidget* parent) : QFrame(parent), image_(image) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setCursor(Qt::ArrowCursor);
}

void PreviewWidget::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setClipRect(area);
        painter.translate(area.topLeft());
        paintPreview(painter, area.size(), image_);
    }
    // Runs after the painter's scope has closed, so the border is drawn over the clipped picture
    // and no second painter is open on the widget.
    QFrame::paintEvent(event);
}

}  // namespace glyph
