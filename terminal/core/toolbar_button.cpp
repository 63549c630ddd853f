// Toolbar picture buttons.
#include "toolbar_button.h"

#include "resources/toolbar_strip.h"

void drawToolbarButton(QPainter& p, const QImage& strip, int image, bool pressed, bool enabled) {
    const QColor grey(128, 128, 128);
    p.fillRect(0, 0, 21, 21, QColor(212, 208, 200));
    // Each line runs from the first point up to, not including, the second.
    auto line = [&](const QColor& c, int x1, int y1, int x2, int y2) {
        p.setPen(c);
        // Qt's drawLine paints both end points, so the end is pulled back one pixel; for example,
        // (19,0)-(19,21) paints rows 0 to 20.
        if (x1 == x2) p.drawLine(x1, y1, x2, y2 - 1);
        else
            p.drawLine(x1, y1, x2 - 1, y2);
    };
    int offset = 1;
    if (!pressed) {
        // Raised frame: white on top and left, black outermost on right and bottom, with grey one
        // pixel inside it.
        line(grey, 19, 0, 19, 21);
        line(grey, 0, 19, 21, 19);
        line(Qt::white, 0, 0, 21, 0);
        line(Qt::white, 0, 0, 0, 21);
        line(Qt::black, 0, 20, 21, 20);
        line(Qt::black, 20, 0, 20, 21);
    } else {
        // Sunken frame: black top and left with grey just inside, white right and bottom; the
        // picture moves from 1 to 2.
        line(grey, 1, 0, 1, 21);
        line(grey, 0, 1, 21, 1);
        line(Qt::white, 0, 20, 21, 20);
        line(Qt::white, 20, 0, 20, 21);
        line(Qt::black, 0, 0, 21, 0);
        line(Qt::black, 0, 0, 0, 21);
        offset = 2;
    }
    if (strip.isNull()) return;  // no strip: a blank button
    // Image n is the n-th 18-pixel square of the strip's top rows; for example, image 3 starts at
    // x 54.
    QImage picture = strip.copy(18 * image, 0, 18, 18);
    if (!enabled) {
        // A disabled picture loses its colour and is drawn at 45% opacity; the opacity is reset
        // below so that later painting on this painter is unaffected.
        picture = picture.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB888);
        p.setOpacity(0.45);
    }
    p.drawImage(offset, offset, picture);
    p.setOpacity(1.0);
}

ToolbarButton::ToolbarButton(int id, int image, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent), id_(id), image_(image) {
    // The object name is "id" plus the button's id, for example "id5".
    setObjectName(QStringLiteral("id%1").arg(id));
    setToolTip(tooltip);
    setFixedSize(21, 21);
    setFocusPolicy(Qt::NoFocus);
}

void ToolbarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawToolbarButton(p, toolbarStrip(), image_, isDown(), isEnabled());
}
