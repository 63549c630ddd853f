/*
 * Connects the period panel, legend, scroll bar, plot mouse, keyboard and Back/Forward actions to
 * the document's view and columns. A period change runs an operation on a copy of the view state
 * through change(), which notes the old start and span in the history only when the operation
 * reports a change. Column edits write to doc_.columns and repaint with the same-span flags. An
 * event filter on the plot turns presses, drags and wheel turns into cursors, selections and
 * zooms. After each paint it queues placeMarkers, which lays out the cursor lines, the read-out
 * and the per-column markers from the last paint's layout.
 */
#include "periodcontroller.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include "autoscale.h"
#include "colours.h"
#include "legendwidget.h"
#include "periodpanel.h"
#include "plotwidget.h"
#include "readout.h"
#include "texts.h"

namespace vorn::viewer {
namespace {

constexpr int kBorder = 1;          // the plot is painted inside a 1-pixel border
constexpr int kSelectionBand = 10;  // pixels above the time axis that start a selection
// Flags passed to repaint: periodChanged picks FlagsNewSpan when the span differs from the last
// one seen, and every edit that leaves the period alone uses FlagsSameSpan; the two differ only in
// the bit of value 2.
enum { FlagsNewSpan = 15, FlagsSameSpan = 13 };

}  // namespace

PeriodController::PeriodController(ViewerDocument& doc, PlotWidget* plot, QWidget* panel, LegendWidget* legend,
                                   QMainWindow* window)
    : QObject(plot), doc_(doc), plot_(plot), legend_(legend), panel_(new PeriodPanel(panel)),
      selectionBand_(new QWidget(plot)) {
    // The band is filled with curve 1's colour; being transparent to the mouse, presses over it
    // still reach the plot and its event filter.
    selectionBand_->setAutoFillBackground(true);
    QPalette red = selectionBand_->palette();
    red.setColor(QPalette::Window, toQColor(curveColour(1)));
    selectionBand_->setPalette(red);
    selectionBand_->setAttribute(Qt::WA_TransparentForMouseEvents);
    selectionBand_->hide();
    // One grey line per read-out cursor, created hidden and placed by placeMarkers.
    for (QWidget*& line : cursorLines_) {
        line = new QWidget(plot);
        line->setAutoFillBackground(true);
        QPalette grey = line->palette();
        grey.setColor(QPalette::Window, Qt::darkGray);
        line->setPalette(grey);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->hide();
    }
    readout_ = new QLabel(plot);
    readout_->setObjectName(QStringLiteral("cursorReadout"));
    readout_->setAutoFillBackground(true);
    readout_->setAttribute(Qt::WA_TransparentForMouseEvents);
    readout_->setFont(plotFont());
    readout_->hide();
    plot_->installEventFilter(this);
    plot_->setFocusPolicy(Qt::ClickFocus);

    QScrollBar* sb = plot_->scrollBar();
    // A provisional range; showFields narrows it by the page once a period is known.
    sb->setRange(0, kScrollRange);
    connect(sb, &QScrollBar::actionTriggered, this, &PeriodController::scrollAction);

    // The spin operations always report a change, so each spin-bar click notes the previous period
    // in the history and runs periodChanged even when the period stays the same.
    connect(panel_, &PeriodPanel::startSpun, this, [this](int k, bool up) {
        change(ChangeKind::Spin, [&](ViewState& v) {
            spinStart(v, k, up);
            return true;
        });
    });
    connect(panel_, &PeriodPanel::lengthSpun, this, [this](int k, bool up) {
        change(ChangeKind::Spin, [&](ViewState& v) {
            spinLength(v, k, up);
            return true;
        });
    });
    connect(panel_, &PeriodPanel::allClicked, this, &PeriodController::showAll);
    connect(panel_, &PeriodPanel::y1yClicked, this, [this] {
        // Turning y1y on widens column 0 to cover every visible column: visible ranges 0..10 and
        // -5..3 give column 0 the range -5..10. Turning it off leaves column 0's range as it is.
        doc_.options.y1y = doc_.options.y1y ? 0 : 1;
        if (doc_.options.y1y && !doc_.columns.empty()) {
            bool any = false;
            double low = 0, high = 0;
            for (const ColumnRecord& c : doc_.columns) {
                if (!columnVisible(c, doc_.options)) continue;
                low = any ? std::min(low, c.low) : c.low;
                high = any ? std::max(high, c.high) : c.high;
                any = true;
            }
            if (any) {
                doc_.columns[0].low = low;
                doc_.columns[0].high = high;
                updateScale(doc_.columns[0]);
                legend_->showRange(0, doc_.columns[0]);
            }
        }
        // Runs even though the period is unchanged, so the panel shows the new y1y state and the
        // plot repaints.
        periodChanged();
    });
    connect(panel_, &PeriodPanel::backgroundChosen, this, [this](int i) {
        // Indices outside 0..15 fall back to 0.
        doc_.options.background = (i >= 0 && i < 16) ? i : 0;
        repaint(FlagsSameSpan);
    });
    connect(panel_, &PeriodPanel::gridChosen, this, [this](int i) {
        // Grid choices outside 0..5 fall back to 0.
        doc_.options.vlines = (i >= 0 && i <= 5) ? i : 0;
        repaint(FlagsSameSpan);
    });
    connect(panel_, &PeriodPanel::stepFiner, this, [this] {
        stepFiner(doc_.view);
        repaint(FlagsSameSpan);
    });
    connect(panel_, &PeriodPanel::stepCoarser, this, [this] {
        stepCoarser(doc_.view);
        repaint(FlagsSameSpan);
    });

    connect(legend_, &LegendWidget::nameEdited, this, [this](int k, const QString& name) {
        if (k >= int(doc_.columns.size())) return;
        // The name is cut to kMaxNameLength characters and stored as Latin-1. An edit that yields
        // the stored name skips the repaint.
        std::string n = name.left(kMaxNameLength).toLatin1().toStdString();
        if (n == doc_.columns[std::size_t(k)].name) return;
        doc_.columns[std::size_t(k)].name = n;
        repaint(FlagsSameSpan);
    });
    connect(legend_, &LegendWidget::lowEdited, this, [this](int k, double v) {
        // A typed low keeps the column's current high, and a typed high below keeps its low.
        if (k < int(doc_.columns.size())) applyLegendRange(k, v, doc_.columns[std::size_t(k)].high);
    });
    connect(legend_, &LegendWidget::highEdited, this, [this](int k, double v) {
        if (k < int(doc_.columns.size())) applyLegendRange(k, doc_.columns[std::size_t(k)].low, v);
    });
    // Builds a slot for one int field of ColumnRecord through a pointer to member. Values outside
    // 0..limit and unknown columns are ignored; otherwise the legend sample is redrawn and the
    // plot repainted. The three uses allow 0..15 for colours, 0..9 for line styles and 0..5 for
    // grid styles.
    auto property = [this](int ColumnRecord::*field, int limit) {
        return [this, field, limit](int k, int value) {
            if (k >= int(doc_.columns.size()) || value < 0 || value > limit) return;
            ColumnRecord& c = doc_.columns[std::size_t(k)];
            c.*field = value;
            legend_->showSample(k, c);
            repaint(FlagsSameSpan);
        };
    };
    connect(legend_, &LegendWidget::autoScaleAsked, this, [this](int k) { autoScale(k); });
    connect(legend_, &LegendWidget::colourChosen, this, property(&ColumnRecord::colour, 15));
    connect(legend_, &LegendWidget::lineStyleChosen, this, property(&ColumnRecord::lineStyle, 9));
    connect(legend_, &LegendWidget::gridStyleChosen, this, property(&ColumnRecord::gridStyle, 5));

    // Back and Forward, in the menu bar and on Alt+Left / Alt+Right.
    back_ = window->menuBar()->addAction(QString());
    back_->setObjectName(QStringLiteral("zoomBack"));
    back_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    connect(back_, &QAction::triggered, this, &PeriodController::goBack);
    forward_ = window->menuBar()->addAction(QString());
    forward_->setObjectName(QStringLiteral("zoomForward"));
    forward_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    connect(forward_, &QAction::triggered, this, &PeriodController::goForward);
    back_->setEnabled(false);
    forward_->setEnabled(false);

    // Keyboard pan and zoom anywhere in the window.
    auto key = [&](QKeySequence seq, std::function<void()> fn) {
        // Each shortcut is a child of the window, so it acts wherever the focus is inside it.
        auto* s = new QShortcut(seq, window);
        connect(s, &QShortcut::activated, this, std::move(fn));
    };
    // Left passes -1 and Right passes +1 to panBy, recorded as a scroll.
    auto pan = [this](int tenths) {
        return [this, tenths] {
            change(ChangeKind::Scroll, [&](ViewState& v) {
                panBy(v, tenths);
                return true;
            });
        };
    };
    // Keys pass 120, one wheel notch in Qt's angle units, with a fresh zero remainder each time,
    // so they never mix with the mouse wheel's wheelRemainder_. Up, + and = act as a forward
    // notch; Down and - as a backward one.
    auto zoom = [this](int delta) {
        return [this, delta] {
            change(ChangeKind::Wheel, [&](ViewState& v) {
                int rest = 0;
                return applyWheel(v, doc_.data.first, doc_.data.last, rest, delta);
            });
        };
    };
    key(QKeySequence(Qt::Key_Left), pan(-1));
    key(QKeySequence(Qt::Key_Right), pan(1));
    key(QKeySequence(Qt::Key_Up), zoom(120));
    key(QKeySequence(Qt::Key_Plus), zoom(120));
    key(QKeySequence(Qt::Key_Equal), zoom(120));
    key(QKeySequence(Qt::Key_Down), zoom(-120));
    key(QKeySequence(Qt::Key_Minus), zoom(-120));
    key(QKeySequence(Qt::Key_Home), [this] { showAll(); });
    key(QKeySequence(Qt::Key_A), [this] { autoScale(-1); });
}

void PeriodController::autoScale(int column) {
    // Column -1 rescales every column to the values between viewStart and viewStart + viewSpan. A
    // column for which periodRange finds nothing keeps its range, and the plot repaints once, only
    // if some column changed.
    const TimeStamp start = doc_.view.viewStart, end = doc_.view.viewStart + doc_.view.viewSpan;
    bool changed = false;
    for (int k = 0; k < int(doc_.columns.size()); ++k) {
        if (column >= 0 && k != column) continue;
        ColumnRecord& c = doc_.columns[std::size_t(k)];
        double min = 0, max = 0;
        if (!periodRange(doc_.data.zoom.get(), doc_.data.overview.get(), k, start, end, min, max)) continue;
        c.low = min;
        c.high = max;
        updateScale(c);
        legend_->showRange(k, c);
        changed = true;
    }
    if (changed && repaint) repaint(FlagsSameSpan);
}

PeriodController::~PeriodController() = default;

bool PeriodController::change(ChangeKind kind, const std::function<bool(ViewState&)>& op) {
    const Period before{doc_.view.viewStart, doc_.view.viewSpan};
    // op edits a copy, so an op returning false leaves doc_.view untouched and records nothing.
    ViewState v = doc_.view;
    if (!op(v)) return false;
    history_.record(before, kind);
    doc_.view = v;
    periodChanged();
    return true;
}

void PeriodController::periodChanged() {
    // Each callback may be unset and is tested first. A running zoom load is stopped before
    // anything is redrawn, and the zoom delay is armed last.
    if (stopZoomLoad) stopZoomLoad();
    showFields();
    // lastSpan_ starts at -1, so the first call always counts as a new span, while a pan that
    // keeps the span repaints with FlagsSameSpan.
    const bool newSpan = doc_.view.viewSpan != lastSpan_;
    lastSpan_ = doc_.view.viewSpan;
    if (repaint) repaint(newSpan ? FlagsNewSpan : FlagsSameSpan);
    if (armZoomDelay) armZoomDelay();
}

void PeriodController::showFields() {
    panel_->showFields(periodFields(doc_.view, doc_.data.fullStart, doc_.data.fullSpan), doc_.options.y1y != 0);
    const ScrollInfo s = scrollInfo(doc_.view, doc_.data.first, doc_.data.last);
    QScrollBar* sb = plot_->scrollBar();
    // Blocking keeps these programmatic updates from being reported to any of the scroll bar's
    // listeners.
    const QSignalBlocker block(sb);
    // Qt's value is the thumb's start: the middle less half a page.
    sb->setRange(0, kScrollRange - s.page);
    // Qt's whole bar covers maximum + pageStep, so a maximum of kScrollRange - page makes it span
    // kScrollRange. A page of 0 still gives a step of 1.
    sb->setPageStep(std::max(1, s.page));
    // Position 500 with page 200 gives value 400, clamped so the thumb never runs past either end.
    sb->setValue(std::clamp(s.position - s.page / 2, 0, kScrollRange - s.page));
    back_->setEnabled(history_.canGoBack());
    forward_->setEnabled(history_.canGoForward());
}

void PeriodController::scrollAction(int action) {
    QScrollBar* sb = plot_->scrollBar();
    switch (action) {
    // Single and page steps are treated alike: each calls scrollStep once in its direction.
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd:
        change(ChangeKind::Scroll, [](ViewState& v) { return scrollStep(v, true); });
        break;
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepSub:
        change(ChangeKind::Scroll, [](ViewState& v) { return scrollStep(v, false); });
        break;
    case QAbstractSlider::SliderMove: {
        const int position = sb->sliderPosition();
        change(ChangeKind::Scroll,
               [&](ViewState& v) { return scrollTo(v, doc_.data.first, doc_.data.last, position); });
        break;
    }
    default:
        break;
    }
    // The thumb shows the period, whatever Qt would do with the action.
    const ScrollInfo s = scrollInfo(doc_.view, doc_.data.first, doc_.data.last);
    // During a drag the thumb stays under the mouse. After a step, Qt's own move of the thumb is
    // replaced by the new period's position, clamped to the bar's maximum.
    if (action != QAbstractSlider::SliderMove)
        sb->setSliderPosition(std::clamp(s.position - s.page / 2, 0, sb->maximum()));
}

void PeriodController::setCursorAt(int plotX) {
    const PlotLayout& l = plot_->lastPaint().layout;
    if (l.plotWidth <= 0) return;
    const ViewState& v = doc_.view;
    // Pixel to time, linear across the plot width: with plotLeft 50, plotWidth 800 and span
    // 3600000, plotX 450 lands 1800000 after viewStart.
    const TimeStamp t = v.viewStart + TimeStamp(double(plotX - l.plotLeft) * double(v.viewSpan) / l.plotWidth);
    HoverInfo h = hoverAt(doc_.data.zoom.get(), doc_.data.overview.get(), t);
    // A time without valid hover data sets no cursor and keeps the turn.
    if (!h.valid) return;
    cursors_[nextCursor_] = h;
    // Cursors are set in turn (0, 1, 0, ...), so a third click replaces the first.
    nextCursor_ ^= 1;
    placeMarkers();
}

QString PeriodController::readoutText() const {
    return QString::fromStdString(cursorReadout(cursors_[0], cursors_[1], doc_.columns, doc_.data.hasMilliseconds));
}

void PeriodController::newScan() {
    cursors_[0] = cursors_[1] = HoverInfo{};
    nextCursor_ = 0;
    history_.clear();
    // Taking the current span as the last one seen makes the next periodChanged use FlagsSameSpan
    // unless the span moves.
    lastSpan_ = doc_.view.viewSpan;
    showFields();
}

void PeriodController::applyTexts() {
    panel_->applyTexts();
    legend_->applyTexts();
    back_->setText(QString::fromStdString(vdText("VdBack")));
    forward_->setText(QString::fromStdString(vdText("VdForward")));
}

void PeriodController::showAll() {
    const Period before{doc_.view.viewStart, doc_.view.viewSpan};
    showFullPeriod(doc_);
    // Only a real change of start or span goes into the history, but the fields and plot are
    // refreshed either way.
    if (!(before == Period{doc_.view.viewStart, doc_.view.viewSpan})) history_.record(before, ChangeKind::Other);
    periodChanged();
}

bool PeriodController::goBack() { return stepHistory(true); }

bool PeriodController::goForward() { return stepHistory(false); }

bool PeriodController::stepHistory(bool back) {
    const Period now{doc_.view.viewStart, doc_.view.viewSpan};
    Period to;
    if (!(back ? history_.goBack(now, to) : history_.goForward(now, to))) return false;
    doc_.view.viewStart = to.start;
    doc_.view.viewSpan = to.span;
    // The history holds only start and span, so the middle and selected field are derived again:
    // start 1000 and span 600 give middle 1300.
    doc_.view.viewMiddle = to.start + to.span / 2;
    doc_.view.selectedField = fieldForSpan(to.span);
    periodChanged();
    return true;
}

void PeriodController::applyLegendRange(int k, double low, double high) {
    ColumnRecord& c = doc_.columns[std::size_t(k)];
    // An edit repeating the current low and high does not repaint.
    if (low == c.low && high == c.high) return;
    c.low = low;
    c.high = high;
    updateScale(c);
    repaint(FlagsSameSpan);
}

void PeriodController::rebuildLegend() {
    legend_->rebuild(doc_.columns);
    dropMarkers();
    for (int k = 0; k < int(doc_.columns.size()); ++k) {
        // Markers are pushed min then max per column, so column k's pair sits at 2k and 2k+1, as
        // marker() expects: column 3's max is index 7.
        markers_.push_back(new MarkerWidget(this, k, false, plot_));
        markers_.push_back(new MarkerWidget(this, k, true, plot_));
    }
    placeMarkers();
}

void PeriodController::dropMarkers() {
    for (MarkerWidget* m : markers_) delete m;
    markers_.clear();
    // placeMarkers returns early while dragged_ is set, so it must not outlive the deleted
    // markers.
    dragged_ = nullptr;
    plot_->setMarkerDragging(false);
}

MarkerWidget* PeriodController::marker(int column, bool isMax) const {
    const std::size_t i = std::size_t(2 * column + (isMax ? 1 : 0));
    // Any column without markers gives nullptr, including negative ones, which wrap to a huge
    // index.
    return i < markers_.size() ? markers_[i] : nullptr;
}

void PeriodController::placeMarkers() {
    // Cleared first, so a paint arriving from here on queues a fresh placement.
    markerPlacePending_ = false;
    // While a marker is dragged nothing moves, so it is not pulled back to the last paint's
    // position.
    if (dragged_) return;
    const PlotPaintResult& r = plot_->lastPaint();
    // The read-out's cursors follow the period.
    for (int i = 0; i < 2; ++i) {
        const int x = timeToX(r.layout, doc_.view, cursors_[i].time);
        // A cursor outside the shown period maps outside plotLeft..plotRight and is hidden.
        const bool shown = cursors_[i].valid && x >= r.layout.plotLeft && x <= r.layout.plotRight;
        cursorLines_[i]->setGeometry(x + kBorder, r.layout.plotTop + kBorder, 1, std::max(1, r.layout.plotHeight));
        cursorLines_[i]->setVisible(shown);
    }
    const QString text = readoutText();
    readout_->setText(text);
    readout_->adjustSize();
    // The read-out sits against the plot's right edge with its bottom on the time axis. Empty
    // text, as with a single cursor, hides it.
    readout_->move(r.layout.plotRight - readout_->width() + kBorder, r.layout.axisY - readout_->height());
    readout_->setVisible(!text.isEmpty());
    const QColor background = toQColor(backgroundColour(doc_.options.background));
    for (MarkerWidget* m : markers_) {
        const int k = m->column();
        // A column without an axis in the last paint (axisX short or negative) or without a
        // document column has its markers hidden.
        const bool hasAxis = k < int(r.axisX.size()) && r.axisX[std::size_t(k)] >= 0 && k < int(doc_.columns.size());
        if (!hasAxis) {
            m->hide();
            continue;
        }
        const auto [minY, maxY] = r.markerY[std::size_t(k)];
        const int y = m->isMax() ? maxY : minY;
        m->setPlotY(y);
        m->colour = toQColor(curveColour(doc_.columns[std::size_t(k)].colour));
        m->background = background;
        m->setGeometry(r.axisX[std::size_t(k)] + kBorder, y + kBorder, 5, kMarkerHeight);
        m->show();
        m->update();
    }
}

void PeriodController::markerMoved(MarkerWidget* m, int plotY) {
    dragged_ = m;
    plot_->setMarkerDragging(true);
    // The pointer is held at the marker's middle, so its top goes half a marker height above it.
    const int y = plotY - kMarkerHeight / 2;
    MarkerWidget* other = marker(m->column(), !m->isMax());
    // markerMayMove, given the partner's top, may refuse. The marker then stays put while the drag
    // is still marked as running.
    if (other && !markerMayMove(m->isMax(), y, other->plotY())) return;
    m->setPlotY(y);
    // Only the height changes; x stays on the column's axis.
    m->move(m->x(), y + kBorder);
}

void PeriodController::markerReleased(MarkerWidget* m) {
    const int k = m->column();
    MarkerWidget* minM = marker(k, false);
    MarkerWidget* maxM = marker(k, true);
    const PlotLayout& l = plot_->lastPaint().layout;
    if (minM && maxM && k < int(doc_.columns.size())) {
        ColumnRecord& c = doc_.columns[std::size_t(k)];
        double low = 0, high = 0;
        // Both tops, the axis, the plot top and the column's min and max give the new low and
        // high. When markersToLowHigh fails, the range is kept.
        if (markersToLowHigh(l.axisY, l.plotTop, minM->plotY(), maxM->plotY(), c.min, c.max, low, high)) {
            c.low = low;
            c.high = high;
            updateScale(c);
            legend_->showRange(k, c);
        }
    }
    dragged_ = nullptr;
    plot_->setMarkerDragging(false);
    // The repaint runs in every case, so the markers return to places worked out from the current
    // range.
    repaint(FlagsSameSpan);
}

void PeriodController::endSelection(bool apply) {
    selecting_ = false;
    selectionBand_->hide();
    if (!apply) return;
    const PlotLayout& l = plot_->lastPaint().layout;
    // The ends are copied before change runs. If applySelection reports no change, the view and
    // history stay as they are.
    const int x0 = selX0_, x1 = selX1_;
    change(ChangeKind::Other, [&](ViewState& v) { return applySelection(v, l.plotLeft, l.plotWidth, x0, x1); });
}

bool PeriodController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != plot_) return false;
    const PlotLayout& l = plot_->lastPaint().layout;
    switch (event->type()) {
    case QEvent::Paint:
        // The markers follow the paint's axes once it is done.
        if (!markerPlacePending_) {
            // The flag folds several paints into one queued placement, and returning false lets
            // the plot paint as usual.
            markerPlacePending_ = true;
            QMetaObject::invokeMethod(
                this, [this] { placeMarkers(); }, Qt::QueuedConnection);
        }
        return false;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Removing the one-pixel frame turns event positions into plot coordinates.
        const int x = int(e->position().x()) - kBorder, y = int(e->position().y()) - kBorder;
        // A right press inside the curve area, from plotTop to just above the time axis, sets a
        // read-out cursor and is consumed.
        if (e->button() == Qt::RightButton && x >= l.plotLeft && y >= l.plotTop && y < l.axisY) {
            setCursorAt(x);
            return true;
        }
        // A left press from kSelectionBand pixels above the time axis down to y1 starts a
        // selection: with axisY 500, rows 490 to y1 - 1 qualify.
        if (e->button() == Qt::LeftButton && x >= l.plotLeft && y >= l.axisY - kSelectionBand && y < l.y1) {
            selecting_ = true;
            selX0_ = selX1_ = x;
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        if (!selecting_) return false;
        auto* e = static_cast<QMouseEvent*>(event);
        const int x = int(e->position().x()) - kBorder, y = int(e->position().y()) - kBorder;
        if (y < l.axisY - kSelectionBand) {  // leaving the band ends the selection
            endSelection(true);
            return false;
        }
        // The span only grows; moving back over it does not shrink it.
        selX0_ = std::min(selX0_, x);
        selX1_ = std::max(selX1_, x);
        // A three-pixel band centred on the time axis.
        selectionBand_->setGeometry(selX0_ + kBorder, l.axisY - 1 + kBorder, std::max(1, selX1_ - selX0_), 3);
        selectionBand_->show();
        selectionBand_->raise();
        return false;  // the status strip still follows the mouse
    }
    case QEvent::MouseButtonRelease:
        if (!selecting_) return false;
        endSelection(true);
        return true;
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        const int delta = e->angleDelta().y();
        // wheelRemainder_ goes to applyWheel on every event, and the wheel event is always
        // consumed here.
        change(ChangeKind::Wheel,
               [&](ViewState& v) { return applyWheel(v, doc_.data.first, doc_.data.last, wheelRemainder_, delta); });
        e->accept();
        return true;
    }
    default:
        return false;
    }
}

MarkerWidget::MarkerWidget(PeriodController* owner, int column, bool isMax, QWidget* plot)
    : QWidget(plot), owner_(owner), column_(column), isMax_(isMax) {
    setObjectName(QStringLiteral("marker%1%2").arg(column).arg(isMax ? "max" : "min"));
    setProperty("windowClass", QStringLiteral("flogY"));
    setCursor(Qt::SizeVerCursor);
    // Created hidden at its final size; placeMarkers positions and shows it.
    resize(5, kMarkerHeight);
    hide();
}

void MarkerWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background);
    // A three-pixel column of the curve colour between one-pixel edges of the plot background.
    p.fillRect(QRect(1, 0, 3, height()), colour);
}

void MarkerWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // Only the left button starts a drag, and moved_ tells a drag from a plain click.
        down_ = true;
        moved_ = false;
    }
}

void MarkerWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!down_) return;
    moved_ = true;
    // mapToParent gives the pointer in the plot widget; removing the frame gives the plot
    // coordinates markerMoved expects.
    owner_->markerMoved(this, int(mapToParent(e->position().toPoint()).y()) - kBorder);
}

void MarkerWidget::mouseReleaseEvent(QMouseEvent*) {
    if (!down_) return;
    down_ = false;
    if (moved_) owner_->markerReleased(this);  // a click alone changes nothing
}

}  // namespace vorn::viewer
