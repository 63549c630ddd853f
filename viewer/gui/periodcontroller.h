// Wires the period controls to the document: the panel's fields and buttons, the legend's
// blocks, the plot's scroll bar, the mouse on the plot (a drag along the time axis selects a
// period, the wheel zooms around the middle), the two drag markers per column, the keyboard
// (arrows pan and zoom, Home shows everything, Alt+Left/Right go back and forward) and the
// Back/Forward history. Every change of the period goes through periodChanged: it stops a running
// zoom load, refreshes the fields and the scroll bar, repaints the plot and arms the zoom delay.
#pragma once

#include <QColor>
#include <QObject>
#include <QWidget>
#include <functional>
#include <vector>

#include "period.h"
#include "viewerdocument.h"

class QMainWindow;
class QAction;
class QLabel;

namespace vorn::viewer {

class PlotWidget;
class LegendWidget;
class PeriodPanel;
class MarkerWidget;

class PeriodController : public QObject {
    Q_OBJECT
public:
    PeriodController(ViewerDocument& doc, PlotWidget* plot, QWidget* panel, LegendWidget* legend, QMainWindow* window);
    ~PeriodController() override;

    std::function<void(int flags)> repaint;  // the window's repaintPlot
    std::function<void()> armZoomDelay;
    std::function<void()> stopZoomLoad;

    // The one period update: fields, scroll bar, plot, zoom delay.
    void periodChanged();
    // Fields and scroll bar only (after a load).
    void showFields();
    // After a full load: one legend block and two markers per column.
    void rebuildLegend();
    void dropMarkers();
    // A new file (or a reload): no history, the full period shown.
    void newScan();
    void showAll();
    // The panel's, the legend's and Back/Forward's texts in the current language.
    void applyTexts();
    // Low and high of a column (-1: every column) from the values of the period shown (key A,
    // or a double click on the column's sample in the legend).
    void autoScale(int column);
    bool goBack();
    bool goForward();
    // Applies `op` to the period; when it reports a change the history notes the old period and
    // the period update runs.
    bool change(ChangeKind kind, const std::function<bool(ViewState&)>& op);

    PeriodPanel* panel() const { return panel_; }
    const ZoomHistory& history() const { return history_; }
    MarkerWidget* marker(int column, bool isMax) const;
    // The two cursors of the read-out (right button on the plot, in turn) and its text.
    void setCursorAt(int plotX);
    QString readoutText() const;
    // The drag of a marker (in plot coordinates); exposed for the markers and tests.
    void markerMoved(MarkerWidget* m, int plotY);
    void markerReleased(MarkerWidget* m);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeMarkers();
    void scrollAction(int action);
    void endSelection(bool apply);
    void applyLegendRange(int column, double low, double high);
    // Shows the period the history steps back (or forward) to; false when there is none.
    bool stepHistory(bool back);

    ViewerDocument& doc_;
    PlotWidget* plot_;
    LegendWidget* legend_;
    PeriodPanel* panel_;
    QWidget* selectionBand_;
    QWidget* cursorLines_[2];
    QLabel* readout_;
    HoverInfo cursors_[2];
    int nextCursor_ = 0;
    std::vector<MarkerWidget*> markers_;  // min, max per column
    ZoomHistory history_;
    QAction* back_ = nullptr;
    QAction* forward_ = nullptr;
    TimeStamp lastSpan_ = -1;
    int wheelRemainder_ = 0;
    bool selecting_ = false;
    int selX0_ = 0, selX1_ = 0;
    bool markerPlacePending_ = false;
    MarkerWidget* dragged_ = nullptr;
};

// A drag marker (5 x 8 pixels) of a column's value axis, a child of the plot.
class MarkerWidget : public QWidget {
    Q_OBJECT
public:
    MarkerWidget(PeriodController* owner, int column, bool isMax, QWidget* plot);
    int column() const { return column_; }
    bool isMax() const { return isMax_; }
    int plotY() const { return plotY_; }  // top, in plot coordinates
    void setPlotY(int y) { plotY_ = y; }
    QColor colour, background;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    PeriodController* owner_;
    int column_;
    bool isMax_;
    int plotY_ = 0;
    bool down_ = false;
    bool moved_ = false;
};

}  // namespace vorn::viewer
