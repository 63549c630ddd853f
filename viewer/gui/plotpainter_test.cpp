#include "plotpainter.h"

#include <QImage>

#include <gtest/gtest.h>

#include "colours.h"
#include "loader.h"
#include "test_app.h"
#include "test_files.h"

using namespace vorn::viewer;
using namespace vorn::viewer::testing;

namespace {

class PlotPaint : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        Loader loader{LoaderSinks{}};
        ASSERT_TRUE(loader.fullLoad(dir_.write("steps.adc", stepFile())));
        data_ = loader.state();
        columns_ = data_.columns;
        view_.viewStart = data_.fullStart;
        view_.viewSpan = data_.fullSpan;
    }

    QImage paint(PlotOptions o, bool print = false, const DataFileState* data = nullptr) {
        QImage img(664, 340, QImage::Format_ARGB32);
        img.fill(Qt::magenta);
        QPainter p(&img);
        PlotPaintInput in;
        in.data = data ? data : &data_;
        in.columns = &columns_;
        in.options = o;
        in.print = print;
        paintPlot(p, img.size(), in, view_, result_);
        return img;
    }

    // Whether the colour is found at x within two pixels of y.
    static bool colourNear(const QImage& img, int x, int y, QColor c) {
        for (int dy = -2; dy <= 2; ++dy)
            if (y + dy >= 0 && y + dy < img.height() && img.pixelColor(x, y + dy) == c) return true;
        return false;
    }

    ScratchDir dir_;
    DataFileState data_;
    ColumnList columns_;
    ViewState view_;
    PlotPaintResult result_;
};

}  // namespace

TEST_F(PlotPaint, CurvesInTheirColoursAtTheirHeights) {
    QImage img = paint(PlotOptions{});
    const PlotLayout& l = result_.layout;
    ASSERT_EQ(columns_.size(), 2u);
    const QColor red = toQColor(curveColour(columns_[0].colour));
    EXPECT_EQ(red, QColor(255, 0, 0));
    for (int line : {100, 250, 400, 600, 900}) {
        int x = timeToX(l, view_, stepLineTime(line));
        double v = line < kStepLines / 2 ? 25 : 75;
        int y = valueToY(l, columns_[0], v);
        EXPECT_TRUE(colourNear(img, x, y, red)) << "line " << line << " at " << x << "," << y;
        EXPECT_NEAR(y, l.axisY - (v / 100.0) * l.plotHeight, 1.0);
        // The second column is flat (always 50): it sits at half height in green.
        EXPECT_TRUE(colourNear(img, x, l.axisY - l.plotHeight / 2, QColor(0, 255, 0))) << line;
    }
    EXPECT_EQ(img.pixelColor(l.plotLeft, (l.plotTop + l.axisY) / 2), QColor(Qt::black)) << "value axis";
    EXPECT_EQ(img.pixelColor(l.plotRight - 2, 2), QColor(Qt::white)) << "background filled";
    EXPECT_FALSE(result_.zoomWanted) << "the full period never asks for a zoom load";
    EXPECT_GE(result_.axisX[0], 0);
    EXPECT_GE(result_.axisX[1], 0);
}

TEST_F(PlotPaint, BlackBackgroundInvertsOnScreenOnly) {
    PlotOptions black;
    black.background = 12;
    QImage screen = paint(black);
    const PlotLayout& l = result_.layout;
    const int midY = (l.plotTop + l.axisY) / 2;
    EXPECT_EQ(screen.pixelColor(l.plotLeft, midY), QColor(Qt::white));
    EXPECT_EQ(screen.pixelColor(l.plotRight - 2, 2), QColor(Qt::black));
    QImage printed = paint(black, true);
    EXPECT_EQ(printed.pixelColor(result_.layout.plotLeft, (result_.layout.plotTop + result_.layout.axisY) / 2),
              QColor(Qt::black));
}

TEST_F(PlotPaint, CommonScaleDrawsOneAxis) {
    PlotOptions one;
    one.y1y = 1;
    paint(one);
    EXPECT_GE(result_.axisX[0], 0);
    EXPECT_EQ(result_.axisX[1], -1);
    const int oneAxisLeft = result_.layout.plotLeft;
    paint(PlotOptions{});
    EXPECT_EQ(result_.layout.plotLeft - oneAxisLeft, result_.layout.labelWidth);
}

TEST_F(PlotPaint, ZoomRequestAndEmptyFile) {
    // A narrow period between overview slots leaves gaps: a zoom load is wanted.
    view_.viewStart = stepLineTime(400);
    view_.viewSpan = 3000;
    paint(PlotOptions{});
    EXPECT_TRUE(result_.zoomWanted);

    // No file, no columns: the axes only.
    DataFileState none;
    columns_.clear();
    QImage img = paint(PlotOptions{}, false, &none);
    EXPECT_FALSE(result_.zoomWanted);
    EXPECT_EQ(img.pixelColor(result_.layout.plotLeft, result_.layout.axisY - 5), QColor(Qt::black));
}

// Labels with a sign and decimals ("-100.00") are wider than "9999": each value axis takes the
// width of its widest label, so no label is cut at the window's edge or runs into the next axis.
TEST_F(PlotPaint, ValueAxesAreAsWideAsTheirWidestLabel) {
    for (ColumnRecord& c : columns_) {
        c.low = c.min = -109.8;
        c.high = c.max = -50.2;
        c.decimals = 2;
        updateScale(c);
    }
    QImage img(664, 340, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setFont(plotFont());
    const QFontMetrics fm(p.font(), p.device());
    PlotPaintInput in;
    in.data = &data_;
    in.columns = &columns_;
    paintPlot(p, img.size(), in, view_, result_);
    const PlotLayout& l = result_.layout;
    EXPECT_EQ(plotLayout(fm, img.size(), in).plotLeft, l.plotLeft);  // the print pass's layout
    int widest = 0;
    for (const ValueLabel& v : valueAxisLabels(l, columns_[0], columns_[0], false)) {
        widest = std::max(widest, fm.horizontalAdvance(QString::fromLatin1(v.text.c_str())));
        EXPECT_EQ(v.text[0], '-') << v.text;
    }
    EXPECT_GT(widest, fm.horizontalAdvance(QStringLiteral("9999")));
    EXPECT_GE(l.labelWidth, widest);
    EXPECT_GE(result_.axisX[0] - l.labelWidth, l.x0);  // the first axis' labels start inside the plot
}
