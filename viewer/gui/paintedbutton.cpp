/*
 * Owner-drawn controls. A PaintedButton hands its whole face to a caller-supplied function,
 * outlines itself in black while pressed, and adds a double-click signal. A SpinBar draws two
 * arrows split at its middle and turns clicks and wheel turns into stepped(up).
 */
#include "paintedbutton.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace vorn::viewer {

PaintedButton::PaintedButton(int id, PaintFn paint, QWidget* parent)
    : QAbstractButton(parent), id_(id), paint_(std::move(paint)) {
    setObjectName(QStringLiteral("id%1").arg(id));
    // Clicking one of these controls never takes keyboard focus from the widget that holds it.
    setFocusPolicy(Qt::NoFocus);
}

void PaintedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (paint_) paint_(p, rect());
    if (isDown()) {
        p.setPen(Qt::black);
        // A one-pixel pen draws a rectangle one pixel wider and taller than the rect given, so
        // shrinking by one keeps the outline inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PaintedButton::mouseDoubleClickEvent(QMouseEvent* e) {
    emit doubleClicked();
    // The base handler still runs, so the button's usual press handling carries on after the
    // signal.
    QAbstractButton::mouseDoubleClickEvent(e);
}

SpinBar::SpinBar(int id, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("id%1").arg(id));
    setFocusPolicy(Qt::NoFocus);
}

void SpinBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().button());
    p.setPen(palette().mid().color());
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.drawLine(0, r.height() / 2, r.width(), r.height() / 2);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(palette().buttonText());
    p.setPen(Qt::NoPen);
    const int cx = r.width() / 2, h = r.height();
    p.drawPolygon(QPolygon({QPoint(cx - 3, h / 2 - 2), QPoint(cx + 3, h / 2 - 2), QPoint(cx, h / 2 - 5)}));
    p.drawPolygon(QPolygon({QPoint(cx - 3, h / 2 + 2), QPoint(cx + 3, h / 2 + 2), QPoint(cx, h / 2 + 5)}));
}

void SpinBar::mousePressEvent(QMouseEvent* e) {
    // A click in the upper half steps up: with height 20, a click at y 4 is below 10.0, so up is
    // true.
    if (e->button() == Qt::LeftButton) emit stepped(e->position().y() < height() / 2.0);
}

void SpinBar::wheelEvent(QWheelEvent* e) {
    // A purely horizontal turn emits nothing, but the event is accepted either way, so it never
    // reaches the parent.
    if (e->angleDelta().y() != 0) emit stepped(e->angleDelta().y() > 0);
    e->accept();
}

}  // namespace vorn::viewer
