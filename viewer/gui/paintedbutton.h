// Small owner-drawn controls of the viewer's panel and legend: a button drawn by a function
// (colour swatches, line and grid style samples) and a spin bar (two arrows that step a field up
// or down). Each carries its numeric id as its object name ("id350").
#pragma once

#include <QAbstractButton>
#include <QPainter>
#include <functional>

namespace vorn::viewer {

class PaintedButton : public QAbstractButton {
    Q_OBJECT
public:
    using PaintFn = std::function<void(QPainter&, const QRect&)>;
    PaintedButton(int id, PaintFn paint, QWidget* parent);
    int id() const { return id_; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    int id_;
    PaintFn paint_;
};

class SpinBar : public QWidget {
    Q_OBJECT
public:
    SpinBar(int id, QWidget* parent);

signals:
    void stepped(bool up);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
};

}  // namespace vorn::viewer
