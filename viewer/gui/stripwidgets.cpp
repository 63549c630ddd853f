/*
 * Paints three small widgets by hand. StatusStrip stores the hover values, the column list and the
 * milliseconds flag given to setHover, schedules a repaint, and hands them to paintStatusStrip.
 * ReloadButton starts hidden and draws a raised frame over a curve-colour fill with its text
 * centred. BusyPicture repaints at once when its state changes. For state 0 it draws only its
 * background, for 1 a page under a magnifier, and for any other state a printer.
 */
#include "stripwidgets.h"

#include <QPainter>

#include "colours.h"
#include "plotpainter.h"

namespace vorn::viewer {

StatusStrip::StatusStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("id380"));
    setProperty("windowClass", QStringLiteral("Stwnd"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatusStrip::setHover(const HoverInfo& hover, const ColumnList& columns, bool withMilliseconds) {
    hover_ = hover;
    columns_ = columns;
    milliseconds_ = withMilliseconds;
    update();
}

void StatusStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintStatusStrip(p, size(), hover_, columns_, milliseconds_);
    p.setPen(Qt::gray);
    // The edge is drawn after paintStatusStrip, so the strip's own painting cannot cover it.
    p.drawRect(0, 0, width() - 1, height() - 1);  // static edge
}

ReloadButton::ReloadButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("id382"));
    hide();
}

void ReloadButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, toQColor(curveColour(1)));
    // Raised frame: white and grey inner lines, black outer lines.
    p.setPen(Qt::black);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    p.drawLine(1, 1, r.width() - 3, 1);
    p.drawLine(1, 1, 1, r.height() - 3);
    p.setPen(Qt::gray);
    p.drawLine(2, r.height() - 2, r.width() - 2, r.height() - 2);
    p.drawLine(r.width() - 2, 2, r.width() - 2, r.height() - 2);
    p.setPen(Qt::black);
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, text());
}

BusyPicture::BusyPicture(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("id201"));
    setFocusPolicy(Qt::NoFocus);
}

void BusyPicture::setState(int state) {
    if (state == state_) return;
    state_ = state;
    // repaint rather than update paints at once, so the picture shows even while the caller keeps
    // the event loop busy.
    repaint();
}

void BusyPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (state_ == 0) return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    if (state_ == 1) {
        // Reading: a page with lines under a magnifying glass.
        p.setBrush(Qt::white);
        p.drawRect(6, 3, 16, 22);
        for (int y = 8; y < 22; y += 4) p.drawLine(9, y, 19, y);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::darkBlue, 2));
        p.drawEllipse(QPoint(20, 19), 6, 6);
        p.drawLine(24, 23, 29, 28);
    } else {
        // Printing: a printer with a sheet.
        p.setBrush(Qt::white);
        p.drawRect(9, 3, 14, 12);
        p.setBrush(Qt::lightGray);
        p.drawRect(4, 13, 24, 11);
        p.setBrush(Qt::white);
        p.drawRect(9, 20, 14, 9);
    }
}

}  // namespace vorn::viewer
