#include "plotmodel.h"

#include <limits>
#include <map>
#include <random>

#include <gtest/gtest.h>

using namespace vorn::viewer;

namespace {

PlotLayout screenLayout(int w = 664, int h = 340, int axes = 1) { return computeLayout(w, h, 24, axes, {}, false); }

ColumnRecord scaled(double low, double high) {
    ColumnRecord c;
    c.low = low;
    c.high = high;
    updateScale(c);
    return c;
}

// A table whose slot i holds `value(i)` at time i * 1000 in column 0.
std::shared_ptr<SlotTable> table(int slots, std::function<double(int)> value, TimeStamp step = 1000) {
    auto t = std::make_shared<SlotTable>(slots, 1, true);
    for (int i = 0; i < slots; ++i) {
        Accumulator a;
        a.add(value(i));
        t->append(i * step, i * 64, &a);
    }
    return t;
}

int charWidth(const std::string& s) { return 6 * int(s.size()); }

}  // namespace

TEST(PlotModel, LayoutAndMapping) {
    PlotLayout l = screenLayout(664, 340, 2);
    EXPECT_EQ(l.plotLeft, 5 + 5 + 2 * 24);
    EXPECT_EQ(l.plotRight, 5 + 654);
    EXPECT_EQ(l.axisY, 6 + 340 - 6 - 32);
    EXPECT_EQ(l.plotHeight, l.axisY - 6);
    ViewState v;
    v.viewStart = 1000;
    v.viewSpan = 2000;
    EXPECT_EQ(timeToX(l, v, 1000), l.plotLeft);
    EXPECT_EQ(timeToX(l, v, 3000), l.plotRight);
    EXPECT_EQ(pixelTime(l, v, l.plotWidth), 3000);
    ColumnRecord c = scaled(0, 100);
    EXPECT_EQ(valueToY(l, c, 0), l.axisY);
    EXPECT_EQ(valueToY(l, c, 100), l.plotTop);
    ColumnRecord flat = scaled(0, 0);
    EXPECT_EQ(valueToY(l, flat, 0), l.axisY - l.plotHeight / 2);
}

TEST(PlotModel, NoSpanOrRangeOverflowsTheArithmetic) {
    PlotLayout l = screenLayout();
    const TimeStamp big = std::numeric_limits<TimeStamp>::max() / 2;
    struct Case {
        TimeStamp start, span, t;
    };
    const Case cases[] = {{0, 1, big}, {0, 1, -big}, {-big, big, big}, {0, 0, big}, {5, 1, 4}};
    for (const auto& c : cases) {
        ViewState v;
        v.viewStart = c.start;
        v.viewSpan = c.span;
        int x = timeToX(l, v, c.t);
        EXPECT_GE(x, -1000000);
        EXPECT_LE(x, 1000000);
        EXPECT_GE(pixelTime(l, v, l.plotWidth), c.start);
    }
    ColumnRecord tiny = scaled(1.0, 1.0 + 1e-300);
    EXPECT_LE(std::abs(valueToY(l, tiny, 1e6)), 1000000);
    EXPECT_LE(std::abs(valueToY(l, tiny, -1e6)), 1000000);
}

TEST(PlotModel, AutomaticStep) {
    struct Case {
        TimeStamp span;
        int code;
    };
    const Case cases[] = {{0, 101}, {10000, 301}, {86400000, 501}, {20LL * 365 * 86400000, 801}};
    for (const auto& c : cases) {
        ViewState v;
        v.viewSpan = c.span;
        chooseStep(v, 600, 20, 30);
        EXPECT_EQ((8 - v.stepLevel) * 100 + v.stepMultiple, c.code) << c.span;
    }
    ViewState v;
    v.stepLevel = 5;
    v.stepMultiple = 1;  // 301
    stepCoarser(v);
    EXPECT_EQ(v.stepLevel, 5);
    EXPECT_EQ(v.stepMultiple, 2);
    EXPECT_TRUE(v.stepFixed);
    stepFiner(v);
    stepFiner(v);
    EXPECT_EQ(v.stepLevel, 6);
    EXPECT_EQ(v.stepMultiple, 5);
}

TEST(PlotModel, TimeAxisRows) {
    PlotLayout l = screenLayout();
    ViewState v;
    v.viewStart = toTimeStamp({8, 3, 5, 0, 0, 0, 0});
    v.viewSpan = 86400000;
    TimeRow lower = timeAxisRow(l, v, LevelHour, 2, false, 3, charWidth);
    ASSERT_EQ(lower.ticks.size(), 13u);  // 00, 02, ... 24
    EXPECT_EQ(lower.ticks.front(), l.plotLeft);
    EXPECT_EQ(lower.labels[1].text, "02");
    EXPECT_EQ(lower.grids.size(), 12u);
    TimeRow upper = timeAxisRow(l, v, LevelDay, 1, true, 3, charWidth);
    ASSERT_FALSE(upper.labels.empty());
    EXPECT_EQ(upper.labels[0].text, "05Mar2008");
    EXPECT_EQ(upperLabel(toDateParts(v.viewStart + 3723000), LevelSecond), "05Mar2008 01:02:03");
    EXPECT_EQ(lowerLabel(toDateParts(v.viewStart), LevelDay, 5), "05 ...");
    EXPECT_EQ(lowerLabel(toDateParts(v.viewStart), LevelMonth, 1), "Mar");
    // A fixed fine step over a long period stops at the cap.
    v.viewSpan = 10LL * 365 * 86400000;
    TimeRow capped = timeAxisRow(l, v, 7, 1, false, 0, charWidth);
    EXPECT_LE(capped.ticks.size(), std::size_t(kMaxTicksPerRow));
    EXPECT_TRUE(timeAxisRow(l, v, -1, 1, true, 0, charWidth).labels.empty());
}

TEST(PlotModel, ValueLabels) {
    PlotLayout l = screenLayout();
    struct Case {
        double low, high;
        int decimals;
        std::string firstLabel, lastLabel;
    };
    const Case cases[] = {
        {0, 100, 0, "0", "100"},     {-5, 35, 1, "-4", "34"},   // step 2.0 from -4 (cut toward zero); no decimals
        {0, 2, 2, "0.00", "2.00"},   {0, 50000, 0, "0", "50"},  // thousands
        {0, 20000000, 0, "0", "20"},                            // millions
    };
    for (const auto& c : cases) {
        ColumnRecord col = scaled(c.low, c.high);
        col.decimals = c.decimals;
        col.gridStyle = 1;
        auto labels = valueAxisLabels(l, col, col, false);
        ASSERT_FALSE(labels.empty()) << c.low;
        EXPECT_EQ(labels.front().text, c.firstLabel) << c.high;
        EXPECT_EQ(labels.back().text, c.lastLabel) << c.high;
        EXPECT_LE(labels.front().y, l.axisY);
        EXPECT_GE(labels.back().y, l.plotTop);
        if (c.low >= 0) {
            EXPECT_EQ(labels.front().y, l.axisY);
            EXPECT_FALSE(labels.front().grid);  // no grid line on the axis itself
        }
        EXPECT_LE(labels.size(), 41u);
    }
    ColumnRecord odd = scaled(5, 1);  // low above high
    EXPECT_LE(valueAxisLabels(l, odd, odd, false).size(), 1000u);
    ColumnRecord s;
    s.name = "temp";
    s.decimals = 1;
    s.min = -2;
    s.max = 21.5;
    s.mean = 10.25;
    EXPECT_EQ(statisticsLine(s), "temp: Min: -2.0 Max: 21.5 Moyen:10.2");
}

// A flat column (one value all through the file) gets a handful of labels spaced like any other
// axis, never one label per last decimal: that was up to 1000 texts per column and repaint.
TEST(PlotModel, FlatColumnsGetFewLabels) {
    PlotLayout l = screenLayout();
    struct Case {
        double value;
        int decimals;
        const char* firstLabel;
    };
    const Case cases[] = {{12, 3, "12.000"}, {2.5, 4, "2.5000"}, {0, 2, "0.00"}, {-7, 1, "-7.0"}, {1000, 0, "1000"}};
    for (const Case& c : cases) {
        ColumnRecord col = scaled(c.value, c.value);
        col.decimals = c.decimals;
        auto labels = valueAxisLabels(l, col, col, false);
        ASSERT_FALSE(labels.empty()) << c.value;
        EXPECT_LE(labels.size(), 25u) << c.value;
        EXPECT_EQ(labels.front().text, c.firstLabel) << c.value;
        EXPECT_NEAR(labels.front().y, valueToY(l, col, c.value), 1) << c.value;
        for (std::size_t i = 1; i < labels.size(); ++i)
            EXPECT_GE(labels[i - 1].y - labels[i].y, l.plotHeight / 25) << c.value << " label " << i;
    }
}

TEST(PlotModel, CurveWalkAndZoomRequest) {
    PlotLayout l = screenLayout();
    ColumnList cols{scaled(0, 100)};
    PlotOptions o;
    auto dense = table(
        5000, [](int i) { return i % 100; }, 1000);
    ViewState v;
    v.viewStart = 0;
    v.viewSpan = 4999000;
    CurveResult r;
    walkCurves(l, v, cols, o, dense.get(), nullptr, false, r);
    ASSERT_EQ(r.strokes.size(), 1u);
    EXPECT_GT(r.strokes[0].size(), std::size_t(l.plotWidth - 5));
    EXPECT_FALSE(r.zoomWanted);
    for (const auto& s : r.strokes[0]) {
        EXPECT_GE(std::min(s.x1, s.x2), l.plotLeft);
        EXPECT_LE(std::max(s.x1, s.x2), l.plotRight + 1);
    }

    // Twenty slots over the plot leave pixel columns empty: a zoom load is asked for, unless
    // the whole period is shown.
    auto sparse = table(
        20, [](int i) { return i * 5.0; }, 1000);
    v.viewSpan = 19000;
    walkCurves(l, v, cols, o, sparse.get(), nullptr, false, r);
    EXPECT_TRUE(r.zoomWanted);
    EXPECT_GE(r.emptyColumns, 3);
    walkCurves(l, v, cols, o, sparse.get(), nullptr, true, r);
    EXPECT_FALSE(r.zoomWanted);

    // A period between two slots still shows the line joining them.
    v.viewStart = 5200;
    v.viewSpan = 500;
    walkCurves(l, v, cols, o, sparse.get(), nullptr, false, r);
    ASSERT_FALSE(r.strokes[0].empty());
    EXPECT_EQ(r.strokes[0].front().x1, l.plotLeft);
    EXPECT_EQ(r.strokes[0].back().x2, l.plotRight);

    // A column in the background colour is not drawn.
    cols[0].colour = 0;
    walkCurves(l, v, cols, o, sparse.get(), nullptr, false, r);
    EXPECT_TRUE(r.strokes[0].empty());
}

// The points of a curve in drawing order: the strokes joined where one starts at the end of the
// last.
std::vector<std::pair<int, int>> polyline(const std::vector<CurveStroke>& strokes) {
    std::vector<std::pair<int, int>> points;
    for (const CurveStroke& s : strokes) {
        if (points.empty() || points.back() != std::make_pair(s.x1, s.y1)) points.emplace_back(s.x1, s.y1);
        if (!s.dot) points.emplace_back(s.x2, s.y2);
    }
    return points;
}

// One slot per pixel column: the curve is the line through the slots' means, a point per pixel
// column, as it has always been drawn (and as the printed page, which reads one slot per pixel
// column, draws it).
TEST(PlotModel, OneSlotPerPixelColumnDrawsTheLineThroughTheMeans) {
    PlotLayout l = screenLayout();
    ColumnList cols{scaled(0, 100)};
    ViewState v;
    v.viewStart = 0;
    v.viewSpan = TimeStamp(l.plotWidth) * 1000;
    std::mt19937 rng(7);
    std::vector<double> means;
    auto t = std::make_shared<SlotTable>(l.plotWidth, 1, false);
    for (int i = 0; i < l.plotWidth; ++i) {
        Accumulator a;
        for (int k = 0; k < 10; ++k) a.add(double(rng() % 10000) / 100.0);
        t->append(pixelTime(l, v, i) + 500, 0, &a);
        means.push_back(t->cells(i)[0].mean);
    }
    CurveResult r;
    walkCurves(l, v, cols, PlotOptions{}, t.get(), nullptr, true, r);
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < l.plotWidth; ++i) expected.emplace_back(l.plotLeft + i, valueToY(l, cols[0], means[i]));
    EXPECT_EQ(polyline(r.strokes[0]), expected);
}

// A million lines of white noise: each of the 10,000 overview slots spans the whole range, and
// about fifteen slots share a pixel column. The curve runs through the lowest and the highest
// slot mean of each pixel column and no more: at most two points a pixel column, whatever the
// data.
TEST(PlotModel, ManySlotsPerPixelColumnDrawTheirLowestAndHighestMean) {
    PlotLayout l = screenLayout();
    ColumnList cols{scaled(15, 26)};
    const int slots = 10000, linesPerSlot = 100;
    auto t = std::make_shared<SlotTable>(slots, 1, true);
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> noise(15.0, 26.0);
    for (int i = 0; i < slots; ++i) {
        Accumulator a;
        for (int k = 0; k < linesPerSlot; ++k) a.add(noise(rng));
        ASSERT_TRUE(t->append(TimeStamp(i) * linesPerSlot * 10000, 0, &a));
    }
    ViewState v;
    v.viewSpan = TimeStamp(slots) * linesPerSlot * 10000 * 102 / 100;
    v.viewStart = -v.viewSpan / 100;
    CurveResult r;
    walkCurves(l, v, cols, PlotOptions{}, t.get(), nullptr, true, r);

    // The slots of each pixel column, by brute force.
    std::map<int, std::pair<double, double>> extremes;  // x: lowest and highest mean
    for (int i = 0; i < slots; ++i) {
        const TimeStamp time = t->time(i);
        int px = int((time - v.viewStart) * l.plotWidth / v.viewSpan);
        while (pixelTime(l, v, px) > time) --px;
        while (pixelTime(l, v, px + 1) <= time) ++px;
        const double m = t->cells(i)[0].mean;
        auto [it, fresh] = extremes.try_emplace(l.plotLeft + px, m, m);
        it->second.first = std::min(it->second.first, m);
        it->second.second = std::max(it->second.second, m);
    }
    std::map<int, std::pair<int, int>> drawn;  // x: lowest and highest y drawn there
    std::map<int, int> points;
    for (const auto& [x, y] : polyline(r.strokes[0])) {
        ++points[x];
        auto [it, fresh] = drawn.try_emplace(x, y, y);
        it->second.first = std::min(it->second.first, y);
        it->second.second = std::max(it->second.second, y);
    }
    ASSERT_EQ(drawn.size(), extremes.size());
    for (const auto& [x, ext] : extremes) {
        EXPECT_LE(points[x], 2) << x;
        EXPECT_EQ(drawn[x].first, valueToY(l, cols[0], ext.second)) << x;
        EXPECT_EQ(drawn[x].second, valueToY(l, cols[0], ext.first)) << x;
    }
}

TEST(PlotModel, NearestSlotIsTheBruteForceOne) {
    auto t = table(
        997, [](int) { return 1.0; }, 1000);
    for (TimeStamp q = -3000; q < 1000000; q += 777) {
        int best = 0;
        for (int i = 1; i < t->count(); ++i)
            if (std::abs(t->time(i) - q) < std::abs(t->time(best) - q)) best = i;
        ASSERT_EQ(std::abs(t->time(nearestSlot(*t, q)) - q), std::abs(t->time(best) - q)) << q;
    }
    SlotTable empty(10, 1, false);
    EXPECT_EQ(nearestSlot(empty, 5), -1);
    HoverInfo h = hoverAt(nullptr, t.get(), 4400);
    ASSERT_TRUE(h.valid);
    EXPECT_EQ(h.time, 4000);
    EXPECT_EQ(hoverTimeText(h, false), "01Jan2000 00:00:04:");
}

// The upper row names the day once; the labels after it on the same day show their time only.
TEST(PlotModel, UpperRowNamesTheDayOnce) {
    PlotLayout l = screenLayout();
    auto charWidth = [](const std::string& s) { return int(s.size()) * 6; };
    struct Case {
        int level;
        TimeStamp start, span;
        std::vector<std::string> expected;
    };
    const TimeStamp day = toTimeStamp({8, 3, 5, 0, 0, 0, 0});
    const Case cases[] = {
        {LevelHour, day + 21 * 3600000LL, 5 * 3600000LL, {"05Mar2008 21", "22", "23", "06Mar2008 00", "01"}},
        {LevelMinute, day + 14 * 3600000LL, 4 * 60000LL, {"05Mar2008 14:00", "14:01", "14:02", "14:03"}},
        {LevelSecond, day + 3000, 3000, {"05Mar2008 00:00:03", "00:00:04", "00:00:05"}},
        {LevelDay, day, 3 * 86400000LL, {"05Mar2008", "06Mar2008", "07Mar2008"}},
    };
    for (const Case& c : cases) {
        ViewState v;
        v.viewStart = c.start;
        v.viewSpan = c.span;
        std::vector<std::string> texts;
        for (const auto& label : timeAxisRow(l, v, c.level, 1, true, 0, charWidth).labels) texts.push_back(label.text);
        // A last interval cut by the plot's right edge may leave its label out.
        ASSERT_GE(texts.size() + 1, c.expected.size()) << c.level;
        for (std::size_t i = 0; i < texts.size() && i < c.expected.size(); ++i)
            EXPECT_EQ(texts[i], c.expected[i]) << c.level << " label " << i;
        for (std::size_t i = 1; i < texts.size(); ++i) EXPECT_NE(texts[i], texts[i - 1]);
    }
}
