// The small owner-drawn widgets along the main window: the status strip (id 380) with the values
// under the mouse, the reload button (id 382) that blinks when the data file has grown, and the
// busy picture (id 201) that shows reading or printing.
#pragma once

#include <QAbstractButton>
#include <QWidget>

#include "columns.h"
#include "plotmodel.h"

namespace vorn::viewer {

class StatusStrip : public QWidget {
    Q_OBJECT
public:
    explicit StatusStrip(QWidget* parent);
    void setHover(const HoverInfo& hover, const ColumnList& columns, bool withMilliseconds);
    const HoverInfo& hover() const { return hover_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HoverInfo hover_;
    ColumnList columns_;
    bool milliseconds_ = false;
};

class ReloadButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ReloadButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

class BusyPicture : public QAbstractButton {
    Q_OBJECT
public:
    explicit BusyPicture(QWidget* parent);
    void setState(int state);  // 0 none, 1 reading, 2 printing; repainted at once
    int state() const { return state_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int state_ = 0;
};

}  // namespace vorn::viewer
