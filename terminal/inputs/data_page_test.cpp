// The Data page offscreen: rows per present channel, toolbar 715, a user's scale kept while the
// channel page stores the definition, rows drawn into images, and against the simulated board with
// moving values: the poll, the rows and one history point per second of an injected clock.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <limits>

#include "config/config_feature.h"
#include "config/config_gui_test_support.h"
#include "config/config_line.h"
#include "config/config_sim_support.h"
#include "config/config_test_support.h"
#include "inputs/channel_page.h"
#include "inputs/data_page.h"
#include "inputs/data_rows_paint.h"
#include "inputs/inputs_feature.h"
#include "inputs/inputs_page_fixture.h"

namespace {

struct DataFixture : InputsPageFixture {
    DataPage* data() { return inputs->dataPage; }
};

// Columns of the history graph's sample positions that show the channel's colour.
int drawnPoints(const ChannelSamples& s, std::int64_t lastSecond) {
    const QSize size(600, 62);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    paintHistory(p, size, s, false, lastSecond);
    p.end();
    const QRgb colour = qRgb(static_cast<int>(s.colour >> 16), static_cast<int>((s.colour >> 8) & 255),
                             static_cast<int>(s.colour & 255));
    int points = 0;
    for (int i = -(kHistoryLength - 1); i <= 0; ++i) {
        const int x = historyX(i, size.width());
        for (int y = 0; y < size.height(); ++y)
            if (image.pixel(x, y) == colour) {
                ++points;
                break;
            }
    }
    return points;
}

}  // namespace

TEST(DataPage, RowsPerChannelAndToolbarButton) {
    testApplication();
    DataFixture f;
    f.build();
    applyBoardIdentity(f.table(), "VornLog E v1201");
    parseConfigurationLine(f.table(), "a20=- a3=a*10+0,1 a3.name=Tank");
    f.page->rebuildChannelTabs(true);
    ASSERT_TRUE(f.host.commands.count(715));
    f.host.commands.at(715)("");
    ASSERT_EQ(f.page->selectedPageId(), kInputsDataPage);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.data()->isVisible());
    const ChannelPresence presence = channelPresence(f.table());
    std::vector<int> expected;
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (presence.test(static_cast<std::size_t>(ch))) expected.push_back(ch);
    f.data()->setShowAll(true);  // channels off or undefined too
    EXPECT_EQ(f.data()->rowChannels(), expected);
    const int row = f.data()->rowOfChannel(3);
    ASSERT_GE(row, 0);
    EXPECT_EQ(qobject_cast<QLabel*>(f.data()->control(1000 + 10 * row))->text(), "Tank");
    EXPECT_TRUE(f.data()->control(1000 + 10 * row + 4)->isVisible());
    EXPECT_FALSE(f.data()->control(1000 + 10 * row + 6)->isVisible());
    f.data()->setViewKind(ViewKind::HistorySeconds);
    EXPECT_FALSE(f.data()->control(1000 + 10 * row + 4)->isVisible());
    EXPECT_TRUE(f.data()->control(1000 + 10 * row + 6)->isVisible());
    EXPECT_TRUE(f.data()->control(110)->isVisible());
    EXPECT_EQ(f.data()->control(1000 + 10 * row + 6)->height(), kHistoryRowHeight - 4);
}

// The channel page stores the definition ten times a second once the user edits it; the data
// row's user-set scale and its history stay unless the conversion itself changes.
TEST(DataPage, UserScaleSurvivesAMinuteWithTheChannelPageOpen) {
    testApplication();
    DataFixture f;
    f.build();
    applyBoardIdentity(f.table(), "VornLog S v1404");
    parseConfigurationLine(f.table(), "a5=a*2,1,l=0");
    f.page->rebuildChannelTabs(true);
    f.page->selectPage(kInputsDataPage);
    QCoreApplication::processEvents();
    f.data()->pollStep();  // the page takes the new identity (a reset) before the user's choices
    f.data()->setDisplayMode(DisplayMode::Real);
    OnlineValues& values = f.data()->values();
    const int row = f.data()->rowOfChannel(5);
    ASSERT_GE(row, 0);
    auto* low = qobject_cast<QLineEdit*>(f.data()->control(1000 + 10 * row + 1));
    auto* high = qobject_cast<QLineEdit*>(f.data()->control(1000 + 10 * row + 2));
    low->clear();
    QTest::keyClicks(low, "-5");
    high->clear();
    QTest::keyClicks(high, "50");
    EXPECT_FLOAT_EQ(channelCopy(values, 5).scaleMin, -5);
    EXPECT_FLOAT_EQ(channelCopy(values, 5).scaleMax, 50);

    std::int64_t second = 5000;
    f.data()->secondsClock = [&] { return second; };
    f.page->selectPage(5);
    f.tick();
    auto* name = static_cast<QLineEdit*>(f.page->control(701));
    for (int s = 0; s < 60; ++s) {
        // The user types into the name: each tick stores the definition.
        if (s % 10 == 0) name->setText(QStringLiteral("Oven%1").arg(s));
        storeDataLine(values, " a5: 100 245.0 =20", 0);
        f.tick(10);
        ++second;
        f.data()->sampleStep();
    }
    EXPECT_EQ(parameterValue(f.table(), "a5"), "a*2,1,n=Oven50,l=0");
    ChannelSamples c = channelCopy(values, 5);
    EXPECT_FLOAT_EQ(c.scaleMin, -5);
    EXPECT_FLOAT_EQ(c.scaleMax, 50);
    int samples = 0;
    for (const Sample& s : c.secondHistory) samples += s ? 1 : 0;
    EXPECT_EQ(samples, 60);
    f.page->selectPage(kInputsDataPage);
    QCoreApplication::processEvents();
    EXPECT_EQ(qobject_cast<QLabel*>(f.data()->control(1000 + 10 * f.data()->rowOfChannel(5)))->text(), "Oven50");

    // A new multiplier is a new conversion: the channel starts again from the full range.
    parseConfigurationLine(f.table(), "a5=a*3,1,n=Oven50,l=0");
    f.data()->definitionChanged(5);
    c = channelCopy(values, 5);
    EXPECT_FLOAT_EQ(c.scaleMax, static_cast<float>(7864320 * 0.3));
    EXPECT_FALSE(c.secondHistory[static_cast<std::size_t>((second) % kHistoryLength)]);
}

// Drawing never hangs nor draws outside the background for degenerate scales and tiny rows.
TEST(DataRowsPaint, DegenerateRowsDrawOnlyTheirBackground) {
    testApplication();
    ChannelSamples s;
    s.colour = 0xff0000;
    s.scaleMin = s.scaleMax = 5;
    s.value = 5;
    s.secondHistory.fill(5.0f);
    for (ViewKind view : {ViewKind::Bar, ViewKind::HistorySeconds}) {
        QImage image(600, rowHeight(view), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        paintDataRow(p, image.size(), s, view, 1000, "a0");
        p.end();
        // Only the swatch carries the channel's colour.
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 230; x < image.width(); ++x) red += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        EXPECT_EQ(red, 0);
    }
    // 1e9 ... 1e9+512 in single precision, a 10-pixel row, NaN-free extreme values.
    s.scaleMin = 1e9f;
    s.scaleMax = 1e9f + 512;
    s.value = 3e38f;
    for (int h : {1, 10, 66}) {
        QImage image(600, h, QImage::Format_RGB32);
        QPainter p(&image);
        paintVerticalScale(p, QSize(60, h), s.scaleMin, s.scaleMax);
        paintHorizontalScale(p, QSize(600, h), s.scaleMin, s.scaleMax);
        paintHistory(p, QSize(500, h), s, false, 1000);
        paintBar(p, QSize(500, h), s);
        paintLevel(p, QSize(18, h), s);
        paintTimeAxis(p, QSize(500, h), true, 1000);
    }
}

TEST(DataPageOnBoard, ListenPollsAndHistoriesGainAPointPerSecond) {
    if (vornsimPath().empty()) GTEST_SKIP() << "vornsim is not built";
    testApplication();
    DataFixture f;
    SimulatedBoard board(f.out, f.texts, {"--model", "S", "--wave"});
    ASSERT_TRUE(board.started());
    f.build(&board.session);
    board.startReceiver();
    const auto before = identityGenerationOf(f.table());
    f.host.commands.at(860)("");
    ASSERT_TRUE(waitForListing(f.table(), before));
    QCoreApplication::processEvents();
    f.commands.runAll(f.host);
    f.page->rebuildChannelTabs(true);
    f.page->selectPage(kInputsDataPage);
    QCoreApplication::processEvents();
    DataPage* data = f.data();
    ASSERT_TRUE(data->isVisible());
    EXPECT_TRUE(static_cast<QCheckBox*>(data->control(101))->isChecked());

    // A row per present channel.
    const ChannelPresence presence = channelPresence(f.table());
    std::vector<int> present;
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (presence.test(static_cast<std::size_t>(ch))) present.push_back(ch);
    ASSERT_FALSE(present.empty());
    data->setShowAll(true);  // channels off or undefined too
    EXPECT_EQ(data->rowChannels(), present);

    // Polls about every 1.1 s.
    ASSERT_TRUE(f.waitFor([&] { return f.messagesEqual("a 5,200") >= 2; }));
    QElapsedTimer timer;
    timer.start();
    const int polled = f.messagesEqual("a 5,200");
    ASSERT_TRUE(f.waitFor([&] { return f.messagesEqual("a 5,200") >= polled + 3; }));
    EXPECT_GE(timer.elapsed(), 2 * 1100);
    EXPECT_LE(timer.elapsed(), 15000);

    // The history view: one more point per second of the injected clock.
    data->setViewKind(ViewKind::HistorySeconds);
    std::int64_t second = data->secondsClock() + 1000;
    data->secondsClock = [&] { return second; };
    OnlineValues& values = data->values();
    const int channel = present.front();
    auto changes = [&] {
        std::lock_guard lock(values.mutex);
        return values.arrivals.lines;
    };
    // The jump of the clock clears the ring; from here every second counts.
    data->sampleStep();
    int points = drawnPoints(channelCopy(values, channel), data->lastIndex());
    EXPECT_LE(points, 1);
    for (int step = 0; step < 4; ++step) {
        const auto seen = changes();
        ASSERT_TRUE(f.waitFor([&] { return changes() != seen; }));
        ++second;
        data->sampleStep();
        const ChannelSamples s = channelCopy(values, channel);
        ASSERT_TRUE(s.value.has_value());
        const int now = drawnPoints(s, data->lastIndex());
        EXPECT_EQ(now, points + 1) << step;
        points = now;
    }
    // The rows show the values: the value box and the row drawn in the page.
    const int row = data->rowOfChannel(channel);
    EXPECT_FALSE(qobject_cast<QLineEdit*>(data->control(1000 + 10 * row + 9))->text().isEmpty());
    const QImage shot = data->control(1000 + 10 * row + 6)->grab().toImage();
    EXPECT_GT(shot.width(), 100);
    receiverStop(board.rx);
}

// A change of display mode keeps the history: real values and raw values show the same points, and
// the graph drawn after going back to millivolts is, pixel for pixel, the graph drawn before.
TEST(DataPage, DisplayModeSwitchKeepsTheHistory) {
    testApplication();
    DataFixture f;
    f.build();
    applyBoardIdentity(f.table(), "VornLog S v1404");
    parseConfigurationLine(f.table(), "a5=a*2,1,l=0");
    f.page->rebuildChannelTabs(true);
    f.page->selectPage(kInputsDataPage);
    QCoreApplication::processEvents();
    f.data()->pollStep();
    f.data()->setViewKind(ViewKind::HistorySeconds);
    std::int64_t second = 7000;
    f.data()->secondsClock = [&] { return second; };
    OnlineValues& values = f.data()->values();
    for (int s = 0; s < 30; ++s) {
        storeDataLine(values, " a5: " + std::to_string(1000000 + 400000 * (s % 7)) + " 1.0", 0);
        ++second;
        f.data()->sampleStep();
    }
    auto graph = [&] {
        QCoreApplication::processEvents();
        return f.data()->control(1000 + 10 * f.data()->rowOfChannel(5) + 6)->grab().toImage();
    };
    const QImage before = graph();
    const int points = drawnPoints(channelCopy(values, 5), f.data()->lastIndex());
    EXPECT_EQ(points, 30);
    for (DisplayMode mode : {DisplayMode::Real, DisplayMode::Raw, DisplayMode::Millivolt}) {
        f.data()->setDisplayMode(mode);
        EXPECT_EQ(drawnPoints(channelCopy(values, 5), f.data()->lastIndex()), points) << static_cast<int>(mode);
    }
    EXPECT_EQ(graph(), before);
}
