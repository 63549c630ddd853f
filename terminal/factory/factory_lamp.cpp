/*
 * Draws the factory lamp. paintFactoryLamp paints one outlined dot per check the model shows: red
 * when failed, green when passed, yellow otherwise. On every paint, the FactoryLamp widget fills
 * its background, darkens it while pressed, and then calls its checks and model sources.
 */
#include "factory/factory_lamp.h"

#include <QPainter>

void paintFactoryLamp(QPainter& painter, const FactoryChecks& checks, char model) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < kCheckCount; ++i) {
        // Unshown checks leave their slot empty, so check i always sits at x = 2 + 10 i.
        if (!factoryCheckShown(i, model)) continue;
        const int state = checks.state[static_cast<std::size_t>(i)];
        const QColor fill = state == kCheckFailed   ? QColor(255, 0, 0)
                            : state == kCheckPassed ? QColor(0, 255, 0)
                                                    : QColor(255, 255, 0);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(2 + 10 * i + 0.5, 2.5, 9, 9));
    }
    painter.restore();
}

FactoryLamp::FactoryLamp(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("id894"));
    setFocusPolicy(Qt::NoFocus);
}

void FactoryLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    if (isDown()) painter.fillRect(rect(), palette().mid());
    paintFactoryLamp(painter, checks ? checks() : FactoryChecks{}, model ? model() : 0);
}
