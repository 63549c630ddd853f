#include "plotpainter.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <map>
#include <random>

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

// A paint device that draws nothing and records the polylines handed to its engine, with the
// pen colour of each: what a repaint costs is what it hands the painter.
class CountingEngine : public QPaintEngine {
public:
    struct Polyline {
        QColor colour;
        std::vector<QPoint> points;
    };
    std::vector<Polyline> polylines;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & DirtyPen) colour_ = state.pen().color();
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        if (mode == PolylineMode) polylines.push_back({colour_, std::vector<QPoint>(points, points + count)});
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        std::vector<QPoint> p;
        for (int i = 0; i < count; ++i) p.push_back(points[i].toPoint());
        drawPolygon(p.data(), count, mode);
    }
    void drawPath(const QPainterPath&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawPoints(const QPointF*, int) override {}
    Type type() const override { return User; }

private:
    QColor colour_;
};

class CountingDevice : public QPaintDevice {
public:
    explicit CountingDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable CountingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize size_;
};

}  // namespace

// A file of a million white-noise lines in four columns (its tables: 10,000 overview slots of
// 100 lines, each spanning the whole range, about fifteen to a pixel column). The repaint of the
// full period hands the painter at most two points a pixel column and curve (three where a
// polyline ends and the next starts at the same point), in polylines of a bounded length.
TEST_F(PlotPaint, RepaintHandsThePainterAFewPointsAPixelColumn) {
    const int slotCount = 10000, linesPerSlot = 100, ncols = 4;
    auto overview = std::make_shared<SlotTable>(slotCount + 1, ncols, true);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> noise(15.0, 26.0);
    DataFileState data;
    data.columns.resize(ncols);
    for (int c = 0; c < ncols; ++c) {
        ColumnRecord& col = data.columns[std::size_t(c)];
        col.fieldIndex = 2 * c + 2;
        col.colour = c + 1;
        col.low = col.min = 15;
        col.high = col.max = 26;
        updateScale(col);
    }
    for (int i = 0; i < slotCount; ++i) {
        Accumulator acc[ncols];
        for (int k = 0; k < linesPerSlot; ++k)
            for (auto& a : acc) a.add(noise(rng));
        ASSERT_TRUE(overview->append(TimeStamp(i + 1) * linesPerSlot * 10000, i * 7000, acc));
    }
    data.overview = overview;
    data.zoom = std::make_shared<SlotTable>(kZoomCapacity + 1, ncols, false);
    data.first = overview->time(0);
    data.last = overview->time(slotCount - 1);
    data.fullSpan = TimeStamp(double(data.last - data.first) * 1.02);
    data.fullStart = data.first - TimeStamp(double(data.fullSpan) * 0.01);
    data.loaded = true;
    columns_ = data.columns;
    view_.viewStart = data.fullStart;
    view_.viewSpan = data.fullSpan;

    CountingDevice device(QSize(664, 363));
    {
        QPainter p(&device);
        PlotPaintInput in;
        in.data = &data;
        in.columns = &columns_;
        paintPlot(p, QSize(664, 363), in, view_, result_);
    }
    const PlotLayout& l = result_.layout;
    std::map<QRgb, std::map<int, int>> perColumn;  // curve colour: points handed per x
    for (const auto& line : device.engine.polylines) {
        EXPECT_LE(int(line.points.size()), kCurvePiecePoints);
        for (const QPoint& pt : line.points) ++perColumn[line.colour.rgb()][pt.x()];
    }
    for (int c = 0; c < ncols; ++c) {
        const auto& counts = perColumn[toQColor(curveColour(c + 1)).rgb()];
        EXPECT_GE(int(counts.size()), l.plotWidth * 95 / 100) << "curve " << c;
        int most = 0;
        for (const auto& [x, n] : counts) {
            EXPECT_GE(x, l.plotLeft);
            EXPECT_LE(x, l.plotRight);
            most = std::max(most, n);
        }
        EXPECT_LE(most, 3) << "curve " << c;
    }
}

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
