// The lamp's drawing: one dot per check shown for the model, coloured by its state.
#include "factory/factory_lamp.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "core/gui_test_app.h"

namespace {

QImage paint(const FactoryChecks& checks, char model) {
    // The image has the widget's sizeHint size. Pixels that no dot covers stay white, which the
    // cases call none.
    QImage image(80, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintFactoryLamp(painter, checks, model);
    painter.end();
    return image;
}

// The colour in the middle of dot i.
QColor dot(const QImage& image, int i) { return image.pixelColor(2 + 10 * i + 5, 7); }

TEST(FactoryLamp, DotsByStateAndModel) {
    guiTestApp();
    FactoryChecks checks;
    // The listing's passed state (index 2) never shows, since no model shows that check.
    checks.state = {0, 1, 2, 2, 1, 0, 2};
    const QColor yellow(255, 255, 0), red(255, 0, 0), green(0, 255, 0), none(Qt::white);
    struct Case {
        char model;
        QColor expected[kCheckCount];
    };
    const Case cases[] = {
        {'S', {yellow, red, none, green, red, yellow, green}},
        {'F', {yellow, red, none, green, red, yellow, green}},
        {'E', {yellow, red, none, none, red, yellow, none}},
        {'2', {none, none, none, none, none, none, none}},
    };
    for (const Case& c : cases) {
        const QImage image = paint(checks, c.model);
        for (int i = 0; i < kCheckCount; ++i) EXPECT_EQ(dot(image, i), c.expected[i]) << c.model << " dot " << i;
        // Outlined in black: the dot's left edge.
        if (c.model != '2') {
            // Pixel (2, 7) lies on the left edge of dot 0, where the black outline is drawn; model
            // '2' draws no dot there.
            EXPECT_LT(image.pixelColor(2, 7).lightness(), 128) << c.model;
        }
    }
}

TEST(FactoryLamp, WidgetAsksItsSourceWhenPainted) {
    guiTestApp();
    FactoryLamp lamp;
    FactoryChecks checks;
    // The widget calls these functions on each paint, so changing checks between grabs shows on
    // the next grab with no setter or update call.
    lamp.checks = [&] { return checks; };
    lamp.model = [] { return 'E'; };
    lamp.resize(80, 16);
    EXPECT_EQ(lamp.objectName(), QStringLiteral("id894"));
    EXPECT_EQ(dot(lamp.grab().toImage(), 0), QColor(255, 255, 0));
    checks.state[kCheckFileData] = kCheckPassed;
    EXPECT_EQ(dot(lamp.grab().toImage(), 0), QColor(0, 255, 0));
}

}  // namespace
