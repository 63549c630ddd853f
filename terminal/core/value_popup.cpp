// The value pop-up.
#include "value_popup.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "window_helpers.h"

ValuePopup::ValuePopup(QWidget* mainWindow) : QWidget(mainWindow) {
    setObjectName(QStringLiteral("spopclass"));
    // Mouse events pass through the pop-up, so the window under it keeps receiving the moves that
    // place it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(10);
    setFont(f);
    setGeometry(0, 0, 10, 10);
    hide();
    // The 100 ms timer counts down the show delay, and the application-wide filter routes every
    // mouse move to hover.
    timer_.start(100, this);
    qApp->installEventFilter(this);
}

bool ValuePopup::registerWindow(QWidget* window, int channel) {
    if (!window) return false;
    // Re-registering a known window only changes its channel, even when the table already holds
    // kMaxWindows entries.
    if (!windows_.count(window) && windows_.size() >= kMaxWindows) return false;
    windows_[window] = channel;
    connect(window, &QObject::destroyed, this, [this, window] { windows_.erase(window); });
    return true;
}

void ValuePopup::unregisterWindow(QWidget* window) { windows_.erase(window); }

void ValuePopup::hover(QWidget* window, QPoint globalPos, QPoint localPos) {
    QWidget* owner = parentWidget();
    const QPoint at = owner ? owner->mapFromGlobal(globalPos) : globalPos;
    auto it = windows_.find(window);
    if (it != windows_.end()) {
        hovered_ = window;
        channel_ = it->second;
        hoverX_ = localPos.x();
        place(at, kShowDelayMs);
    } else {
        // Any unregistered widget, including children of a registered one, moves the position to
        // (-1,-1), which hides the pop-up.
        place(QPoint(-1, -1), 0);
    }
}

void ValuePopup::place(QPoint at, int delayMs) {
    // An unchanged position whose delay has run out only redraws the value; any other call
    // restarts the countdown from delayMs and hides the pop-up meanwhile.
    if (at == at_ && delay_ <= 0) {
        if (isVisible()) showValue();
        return;
    }
    at_ = at;
    delay_ = delayMs;
    if (delay_ <= 0 && at_.x() >= 0) showValue();
    else
        hide();
}

void ValuePopup::refresh(int channel) {
    refreshChannel_ = channel;
    // Calls from other threads merge until the GUI thread runs the queued lambda; it checks only
    // the latest channel stored.
    if (refreshPending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshPending_ = false;
            if (isVisible() && refreshChannel_.load() == channel_) showValue();
        },
        Qt::QueuedConnection);
}

QString ValuePopup::shownText() const {
    if (!hovered_ || !valueAt) return {};
    return QString::fromStdString(popupValueText(valueAt(hovered_, channel_, hoverX_)));
}

void ValuePopup::showValue() {
    const QString text = shownText();
    if (text.isEmpty() || at_.x() < 0) {
        hide();
        return;
    }
    const QRect box = fontMetrics().boundingRect(QRect(0, 0, 100, 100), Qt::AlignLeft | Qt::AlignTop, text);
    int x = at_.x() + 5;
    // The pop-up is placed 25 pixels plus its text height above the cursor, clamped to the top;
    // for example, cursor y 140 with 12-pixel text gives y 103.
    int y = std::max(0, at_.y() - box.height() - 25);
    const int parentWidth = parentWidget() ? parentWidget()->width() : 10000;
    // The pop-up is pushed left when it would pass the parent's right edge, then clamped at 0 for
    // text wider than the parent.
    if (x + box.width() >= parentWidth) x = parentWidth - box.width();
    x = std::max(0, x);
    setGeometry(x, y, box.width() + 5, box.height() + 1);
    raise();
    show();
    update();
}

void ValuePopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 0));
    p.setPen(QColor(255, 0, 0));
    p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

void ValuePopup::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) return QWidget::timerEvent(event);
    if (at_.x() < 0) {
        hide();
    } else if (delay_ > 0) {
        // Each tick takes 100 off the delay, so a 300 ms delay shows the value on the third tick.
        delay_ -= 100;
        if (delay_ <= 0) showValue();
    }
}

bool ValuePopup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto* e = static_cast<QMouseEvent*>(event);
        hover(static_cast<QWidget*>(watched), e->globalPosition().toPoint(), e->position().toPoint());
    }
    // Returning false lets every event still reach its own target.
    return false;
}
