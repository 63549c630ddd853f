#include "periodcontroller.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "datagen.h"
#include "legendwidget.h"
#include "periodpanel.h"
#include "plotwidget.h"
#include "test_app.h"
#include "test_files.h"
#include "viewerwindow.h"

using namespace vorn::viewer;
using namespace vorn::viewer::testing;

namespace {

bool waitForCommand(QSignalSpy& spy, int id, int timeoutMs = 60000) {
    return QTest::qWaitFor(
        [&] {
            for (const auto& call : spy)
                if (call.at(0).toInt() == id) return true;
            return false;
        },
        timeoutMs);
}

void wheel(QWidget* w, QPoint at, int delta) {
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

// Pixels of the curve area that differ between two grabs of the plot.
int curveDifference(const QImage& a, const QImage& b, const PlotLayout& l) {
    int n = 0;
    for (int y = l.plotTop + 60; y < l.axisY; ++y)  // below the statistics lines
        for (int x = l.plotLeft + 2; x < l.plotRight; ++x)
            if (a.pixel(x + 1, y + 1) != b.pixel(x + 1, y + 1)) ++n;
    return n;
}

class PeriodGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        previous_ = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }
    ScratchDir dir_;
    QString previous_;
};

}  // namespace

// A file of a million lines: the wheel and a drag along the time axis change the period, the
// fields and the scroll bar follow, and the zoom load that follows redraws the curves in detail.
TEST_F(PeriodGuiTest, WheelAndDragZoomAMillionLines) {
    GenOptions gen;
    gen.lines = 1000000;
    const std::string path = dir_.file("big.adc");
    ASSERT_TRUE(writeDataFile(path, gen));
    ViewerWindow w({QStringLiteral("VornData"), QString::fromStdString(path)});
    QSignalSpy done(&w, &ViewerWindow::commandDone);
    w.resize(900, 600);
    w.show();
    w.start();
    ASSERT_TRUE(waitForCommand(done, CmdFullLoadDone, 120000));
    QApplication::processEvents();
    PlotWidget* plot = w.plot();
    QScrollBar* sb = plot->scrollBar();
    PeriodPanel* panel = w.period()->panel();
    const ViewerDocument& doc = w.document();
    EXPECT_TRUE(panel->allBox()->isChecked());
    EXPECT_EQ(w.legend()->blockCount(), 4);
    ASSERT_NE(w.legend()->edit(legendId(3, LegendName)), nullptr);
    EXPECT_EQ(w.legend()->edit(legendId(3, LegendName))->text(), QStringLiteral("volt"));
    const int pageAll = sb->pageStep();

    // Three wheel notches forward: the span shrinks to 0.512 around the middle.
    const TimeStamp span0 = doc.view.viewSpan;
    const PlotLayout l0 = plot->lastPaint().layout;
    const QPoint middle(l0.plotLeft + l0.plotWidth / 2, l0.plotTop + l0.plotHeight / 2);
    for (int i = 0; i < 3; ++i) wheel(plot, middle, 120);
    EXPECT_NEAR(double(doc.view.viewSpan), span0 * 0.512, 2.0);
    EXPECT_FALSE(panel->allBox()->isChecked());
    EXPECT_LT(sb->pageStep(), pageAll) << "the scroll bar follows";
    EXPECT_EQ(panel->field(IdStart0)->text(), QString::number(2000 + toDateParts(doc.view.viewStart).year));
    EXPECT_TRUE(w.menuAction(CmdShowAll) != nullptr);

    // Let the wheel's consequences settle, then drag 20 pixels along the time axis.
    QTest::qWait(400);
    QApplication::processEvents();
    const PlotLayout l = plot->lastPaint().layout;
    ViewState expected = doc.view;
    const int x0 = l.plotLeft + l.plotWidth / 3;
    ASSERT_TRUE(applySelection(expected, l.plotLeft, l.plotWidth, x0, x0 + 20));
    const int pageBefore = sb->pageStep();
    const int valueBefore = sb->value();
    done.clear();
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, QPoint(x0 + 1, l.axisY + 1));
    QTest::mouseMove(plot, QPoint(x0 + 11, l.axisY + 1));
    QTest::mouseMove(plot, QPoint(x0 + 21, l.axisY + 1));
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, QPoint(x0 + 21, l.axisY + 1));
    EXPECT_EQ(doc.view.viewStart, expected.viewStart);
    EXPECT_EQ(doc.view.viewSpan, expected.viewSpan);
    EXPECT_LT(sb->pageStep(), pageBefore);
    EXPECT_NE(sb->value(), valueBefore);
    const QImage fromOverview = plot->grab().toImage();

    // The zoom load arrives on its own and the curves are drawn again from it.
    ASSERT_TRUE(waitForCommand(done, CmdZoomLoadDone, 60000));
    QApplication::processEvents();
    ASSERT_TRUE(doc.data.zoom);
    EXPECT_GT(doc.data.zoom->count(), 100);
    const QImage fromZoom = plot->grab().toImage();
    EXPECT_GT(curveDifference(fromOverview, fromZoom, plot->lastPaint().layout), 50);

    // Back returns to the period before the drag; "tout" shows everything.
    const TimeStamp zoomedSpan = doc.view.viewSpan;
    ASSERT_TRUE(w.period()->goBack());
    EXPECT_NEAR(double(doc.view.viewSpan), span0 * 0.512, 2.0);
    ASSERT_TRUE(w.period()->goForward());
    EXPECT_EQ(doc.view.viewSpan, zoomedSpan);
    w.command(CmdShowAll);
    EXPECT_TRUE(panel->allBox()->isChecked());
    EXPECT_EQ(doc.view.selectedField, -1);
}

// The panel's spin bars, the legend's edits and the markers all act on the document.
TEST_F(PeriodGuiTest, SpinBarsLegendAndMarkers) {
    const std::string path = dir_.write("log.adc", stepFile());
    ViewerWindow w({QStringLiteral("VornData"), QString::fromStdString(path)});
    QSignalSpy done(&w, &ViewerWindow::commandDone);
    w.resize(900, 600);
    w.show();
    w.start();
    ASSERT_TRUE(waitForCommand(done, CmdFullLoadDone));
    QApplication::processEvents();
    const ViewerDocument& doc = w.document();
    PeriodPanel* panel = w.period()->panel();

    // The hour's start spin bar: the full period starts at 13:59:50, so it becomes 13:00 .. 14:00.
    auto* spin = w.findChild<QWidget*>(QStringLiteral("id%1").arg(IdStart0 + LevelHour + kSpinIdOffset));
    ASSERT_NE(spin, nullptr);
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, QPoint(5, 2));
    EXPECT_EQ(doc.view.viewStart, toTimeStamp({8, 3, 5, 13, 0, 0, 0}));
    EXPECT_EQ(doc.view.viewSpan, 3600000);
    EXPECT_EQ(panel->field(IdLength0 + LevelHour)->text(), QStringLiteral("1"));
    EXPECT_EQ(panel->field(IdEnd0 + LevelHour)->text(), QStringLiteral("14"));
    EXPECT_EQ(doc.view.selectedField, LevelHour);

    // Legend: a typed high beyond the value limit is clamped; a colour button recolours.
    QLineEdit* high = w.legend()->edit(legendId(0, LegendHigh));
    ASSERT_NE(high, nullptr);
    high->setText(QStringLiteral("1e12"));
    emit high->editingFinished();
    EXPECT_EQ(doc.columns[0].high, 21474836.0);
    high->setText(QStringLiteral("200"));
    emit high->editingFinished();
    EXPECT_EQ(doc.columns[0].high, 200.0);
    auto* colour = w.findChild<QAbstractButton*>(QStringLiteral("id%1").arg(legendId(1, LegendColour0 + 9)));
    ASSERT_NE(colour, nullptr);
    colour->click();
    EXPECT_EQ(doc.columns[1].colour, 9);

    // Drag the first column's max marker down to the middle of the plot: its max (100) is then
    // shown half-way, so high becomes about twice the range above low.
    w.command(CmdShowAll);
    QApplication::processEvents();
    QTest::qWait(50);
    MarkerWidget* maxMarker = w.period()->marker(0, true);
    MarkerWidget* minMarker = w.period()->marker(0, false);
    ASSERT_NE(maxMarker, nullptr);
    ASSERT_TRUE(maxMarker->isVisible());
    const PlotLayout& l = w.plot()->lastPaint().layout;
    const int targetY = l.plotTop + l.plotHeight / 2;
    QTest::mousePress(maxMarker, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QMouseEvent move(QEvent::MouseMove, maxMarker->mapFromParent(QPointF(maxMarker->x() + 2, targetY + 1)),
                     maxMarker->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(maxMarker, &move);
    QTest::mouseRelease(maxMarker, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    double low = 0, highValue = 0;
    ASSERT_TRUE(markersToLowHigh(l.axisY, l.plotTop, minMarker->plotY(), maxMarker->plotY(), doc.columns[0].min,
                                 doc.columns[0].max, low, highValue));
    EXPECT_DOUBLE_EQ(doc.columns[0].high, highValue);
    EXPECT_GT(doc.columns[0].high, 150.0);
    EXPECT_EQ(w.legend()->edit(legendId(0, LegendHigh))->text(),
              QString::fromStdString(formatFixed(highValue, doc.columns[0].decimals)));

    // Auto-scale: the first 200 lines (0, then 25) give low 0 and high 25.
    ViewState first200 = doc.view;
    first200.viewStart = stepLineTime(0);
    first200.viewSpan = stepLineTime(199) - stepLineTime(0);
    w.period()->change(ChangeKind::Other, [&](ViewState& v) {
        v = first200;
        return true;
    });
    w.period()->autoScale(0);
    w.repaintPlot(13);  // a repaint takes the loader's state again: the range stays
    EXPECT_EQ(doc.columns[0].low, 0.0);
    EXPECT_EQ(doc.columns[0].high, 25.0);
    EXPECT_EQ(w.legend()->edit(legendId(0, LegendLow))->text(), QStringLiteral("0"));

    // The two-cursor read-out: 0 on the first line, 25 a hundred seconds on.
    QApplication::processEvents();
    const PlotLayout& l2 = w.plot()->lastPaint().layout;
    const int xa = timeToX(l2, doc.view, stepLineTime(0)), xb = timeToX(l2, doc.view, stepLineTime(100));
    QTest::mouseClick(w.plot(), Qt::RightButton, Qt::NoModifier, QPoint(xa + 1, l2.plotTop + 40));
    EXPECT_TRUE(w.period()->readoutText().isEmpty()) << "one cursor shows nothing yet";
    QTest::mouseClick(w.plot(), Qt::RightButton, Qt::NoModifier, QPoint(xb + 1, l2.plotTop + 40));
    EXPECT_TRUE(w.period()->readoutText().startsWith(QString::fromUtf8("\xCE\x94t 00:01:40  temp \xCE\x94 25")))
        << w.period()->readoutText().toStdString();
}
