// The small yellow pop-up that shows a graph's value under the mouse: windows register with their
// channel; once the mouse has rested 300 ms over a registered window, the pop-up shows the value
// that valueAt gives for (window, channel, x) in red, just above the cursor. Leaving the window
// hides it. refresh() may be called from any thread when new values of a channel arrive.
#pragma once

#include <QBasicTimer>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>

class ValuePopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWindows = 256;
    static constexpr int kShowDelayMs = 300;

    explicit ValuePopup(QWidget* mainWindow);

    bool registerWindow(QWidget* window, int channel);  // false when the table is full
    void unregisterWindow(QWidget* window);
    // The value shown for the hovered window, its channel and the x inside it.
    std::function<double(QWidget* window, int channel, int x)> valueAt;

    // Every mouse move of the program: window under the cursor, position on screen and in it.
    void hover(QWidget* window, QPoint globalPos, QPoint localPos);
    void refresh(int channel);
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(QPoint at, int delayMs);
    void showValue();

    std::map<QWidget*, int> windows_;
    QPointer<QWidget> hovered_;
    int channel_ = 0;
    int hoverX_ = 0;
    QPoint at_{-1, -1};
    int delay_ = 0;
    std::atomic<bool> refreshPending_{false};
    std::atomic<int> refreshChannel_{-1};
    QBasicTimer timer_;
};
