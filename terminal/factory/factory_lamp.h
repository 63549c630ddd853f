// The factory test's lamp (control 894 on the status line): one dot per check shown for the board's
// model, yellow while unjudged, red when failed, green when passed. Pressing it prints the status
// dump (the main window runs command 894).
//
// paintFactoryLamp draws on any QPainter (the widget, an image in a test); the widget asks its
// source for the states and the model each time it paints.
#pragma once

#include <QAbstractButton>
#include <functional>

#include "factory/factory_judge.h"

class QPainter;

// Dot i at x = 2 + 10 i, y = 2, 10 pixels wide, black outline, filled by state.
void paintFactoryLamp(QPainter& painter, const FactoryChecks& checks, char model);

class FactoryLamp : public QAbstractButton {
    Q_OBJECT
public:
    explicit FactoryLamp(QWidget* parent = nullptr);
    std::function<FactoryChecks()> checks;
    std::function<char()> model;
    QSize sizeHint() const override { return {80, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
