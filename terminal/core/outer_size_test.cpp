// The main window's saved size comes back unchanged whenever the frame becomes known, and stays
// inside the screen.
#include "core/outer_size.h"

#include <gtest/gtest.h>

namespace {

const QRect kScreen(0, 0, 1280, 1000);

TEST(OuterSize, TheSavedSizeComesBackWhetherTheFrameIsKnownAtOnceOrLater) {
    const QMargins frame(1, 24, 1, 1);
    // Known at the first show.
    OuterSize now;
    now.want(QSize(1000, 760), kScreen);
    EXPECT_EQ(now.firstClientSize(), QSize(1000, 760));
    EXPECT_EQ(now.frameKnown(frame), QSize(998, 735));
    EXPECT_EQ(now.toSave(QSize(1000, 760)), QSize(1000, 760));

    // Known only after the show (the window manager wraps the window a moment later): until then
    // the size to save is the wanted one, not the client size plus nothing.
    OuterSize later;
    later.want(QSize(1000, 760), kScreen);
    EXPECT_EQ(later.frameKnown(QMargins()), std::nullopt);
    EXPECT_EQ(later.toSave(QSize(1000, 760)), QSize(1000, 760));
    EXPECT_EQ(later.toSave(QSize(1002, 785)), QSize(1000, 760));  // client 1000×760 in its frame
    EXPECT_EQ(later.frameKnown(frame), QSize(998, 735));
    EXPECT_EQ(later.frameKnown(frame), std::nullopt);  // once only: the user's resizes stay
    EXPECT_EQ(later.toSave(QSize(900, 700)), QSize(900, 700));

    // Five starts in a row save the same size.
    QSize saved(1000, 760);
    for (int start = 0; start < 5; ++start) {
        OuterSize s;
        s.want(saved, kScreen);
        s.frameKnown(QMargins());
        const QSize client = *s.frameKnown(frame);
        saved = s.toSave(client.grownBy(frame));
    }
    EXPECT_EQ(saved, QSize(1000, 760));
}

TEST(OuterSize, ASizeLargerThanTheScreenIsCutAndPlacedInside) {
    OuterSize s;
    s.want(QSize(2000, 1990), kScreen);
    EXPECT_EQ(s.wanted(), QSize(1280, 1000));
    EXPECT_EQ(s.frameKnown(QMargins(2, 20, 2, 2)), QSize(1276, 978));
    struct Case {
        QRect frame;
        QPoint at;
    } cases[] = {
        {QRect(100, 100, 400, 300), QPoint(100, 100)},   // inside: stays
        {QRect(1100, 900, 400, 300), QPoint(880, 700)},  // off the bottom right: pulled in
        {QRect(-50, -10, 400, 300), QPoint(0, 0)},       // off the top left
        {QRect(30, 40, 1500, 1200), QPoint(0, 0)},       // larger than the screen: its corner
    };
    for (const auto& c : cases) EXPECT_EQ(placeInside(c.frame, kScreen), c.at) << c.frame.x() << "," << c.frame.y();
}

}  // namespace
