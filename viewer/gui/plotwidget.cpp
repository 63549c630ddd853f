/*
 * Paints the document's plot in the area left above a horizontal scroll bar and turns the mouse
 * position into hover values. Each paint passes the document's data, columns, options and the
 * marker-drag flag to paintPlot, and keeps the result in last_. The mouse handler reuses that
 * result's layout to map a pixel to a time. A result that asks for a zoom raises zoomWanted.
 */
#include "plotwidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace vorn::viewer {

PlotWidget::PlotWidget(ViewerDocument* doc, QWidget* parent)
    : QWidget(parent), doc_(doc), scroll_(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("id500"));
    setProperty("windowClass", QStringLiteral("flogP"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    scroll_->setRange(0, 100);
    scroll_->setObjectName(QStringLiteral("plotScroll"));
}

QSize PlotWidget::plotSize() const {
    return QSize(width() - 2, std::max(0, height() - scroll_->sizeHint().height() - 2));
}

void PlotWidget::resizeEvent(QResizeEvent*) {
    int h = scroll_->sizeHint().height();
    scroll_->setGeometry(1, height() - h - 1, width() - 2, h);
    doc_->view.stepFixed = false;  // a new size chooses the step again
}

void PlotWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, width() - 1, height() - 1);  // the border
    p.translate(1, 1);
    PlotPaintInput in;
    in.data = &doc_->data;
    in.columns = &doc_->columns;
    in.options = doc_->options;
    in.markerDragging = markerDragging_;
    paintPlot(p, plotSize(), in, doc_->view, last_);
    if (last_.zoomWanted) emit zoomWanted();
}

void PlotWidget::mouseMoveEvent(QMouseEvent* e) {
    if (hovering_) return;  // no nested search
    hovering_ = true;
    const PlotLayout& l = last_.layout;
    // The minus one undoes the one-pixel border, matching the painter's translate(1, 1).
    const int x = int(e->position().x()) - 1, y = int(e->position().y()) - 1;
    HoverInfo h;
    if (x >= l.plotLeft && y >= l.plotTop && l.plotWidth > 0) {
        const ViewState& v = doc_->view;
        // With plotLeft 40, plotWidth 400 and x 240, t lies half a viewSpan after viewStart.
        TimeStamp t = v.viewStart + TimeStamp(double(x - l.plotLeft) * double(v.viewSpan) / l.plotWidth);
        h = hoverAt(doc_->data.zoom.get(), doc_->data.overview.get(), t);
    }
    emit hoverChanged(h);
    hovering_ = false;
}

void PlotWidget::leaveEvent(QEvent*) { emit hoverChanged(HoverInfo{}); }

}  // namespace vorn::viewer
