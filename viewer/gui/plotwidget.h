// The plot window (id 500): paints the document with paintPlot over its area above a horizontal
// scroll bar, tells its owner when the paint found gaps that a zoom load would fill, and follows
// the mouse to show the values under it in the status strip.
#pragma once

#include <QScrollBar>
#include <QWidget>

#include "plotpainter.h"
#include "viewerdocument.h"

namespace vorn::viewer {

class PlotWidget : public QWidget {
    Q_OBJECT
public:
    PlotWidget(ViewerDocument* doc, QWidget* parent);

    const PlotPaintResult& lastPaint() const { return last_; }
    QScrollBar* scrollBar() const { return scroll_; }
    // The area the plot is painted in (without the scroll bar).
    QSize plotSize() const;
    void setMarkerDragging(bool on) { markerDragging_ = on; }

signals:
    void zoomWanted();
    void hoverChanged(const vorn::viewer::HoverInfo& hover);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    ViewerDocument* doc_;
    QScrollBar* scroll_;
    PlotPaintResult last_;
    bool markerDragging_ = false;
    bool hovering_ = false;
};

}  // namespace vorn::viewer
