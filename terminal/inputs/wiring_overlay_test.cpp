// Overlay marks and the conflict table.
#include "inputs/wiring_overlay.h"

#include <gtest/gtest.h>

namespace {

TEST(WiringOverlay, ConflictTableOnlyForChannels0To15) {
    OverlayState state;
    // The table keeps the resistor's first word and kind 1 for "to 5V".
    overlayMarks(state, 3, 0, 'b', "100k to 5V", 1, 0, 'F');
    EXPECT_EQ(state.conflicts[3].setting, "100k");
    EXPECT_EQ(state.conflicts[3].kind, 1);
    EXPECT_TRUE(state.resistor);
    // Channels past the table draw their marks and record nothing (no write past its end).
    for (int ch : {16, 200, 255}) {
        const auto marks = overlayMarks(state, ch, 0, 'y', "10k to GND", 1, 0, 'S');
        EXPECT_FALSE(marks.empty()) << ch;
    }
    // A resistor network on channel 20 of model S: marks at every scale, the table untouched.
    const auto before = state.conflicts;
    // Scales 1, 3 and 20 cover all three thickness branches.
    for (int s : {1, 3, 20}) {
        const auto marks = overlayMarks(state, 20, 0, 'b', "4k7 to 5V", s, 0, 'S');
        EXPECT_FALSE(marks.empty()) << s;
    }
    for (int ch = 0; ch < kConflictChannels; ++ch) {
        EXPECT_EQ(state.conflicts[static_cast<std::size_t>(ch)].setting, before[static_cast<std::size_t>(ch)].setting);
        EXPECT_EQ(state.conflicts[static_cast<std::size_t>(ch)].kind, before[static_cast<std::size_t>(ch)].kind);
    }
    overlayMarks(state, 5, 0, 'y', "10k to GND", 1, 0, 'S');
    EXPECT_EQ(state.conflicts[5].setting, "1");
    EXPECT_EQ(state.conflicts[5].kind, 1);
    // The d qualifier leaves channel 6 unrecorded.
    overlayMarks(state, 6, 'd', 'y', "10k to 5v", 1, 0, 'S');
    EXPECT_EQ(state.conflicts[6].setting, "");  // the differential qualifier records nothing
    // The clear item empties every entry, whatever the channel argument.
    overlayMarks(state, 0, 0, kOverlayClearConflicts, "", 1, 0, 'S');
    EXPECT_EQ(state.conflicts[3].setting, "");
}

TEST(WiringOverlay, PositionsAtScaleOneAndThree) {
    OverlayState state;
    const auto g = overlayMarks(state, 2, 0, 'g', "4:1", 1, 0, 'E');
    ASSERT_EQ(g.size(), 2u);
    // At s 1, channel 2: box x 24 + 16 - 1, row 12 gives y 11, width 7 + 1.
    EXPECT_EQ(g[0].x, 24 + 16 - 1);
    EXPECT_EQ(g[0].y, 11);
    EXPECT_EQ(g[0].w, 8);
    // At scale 1 the gain label sits at the fixed column 94.
    EXPECT_EQ(g[1].x, 94);
    EXPECT_EQ(g[1].text, "4:1");
    // Channel 8 has no gain jumper, and a gain of "-" draws nothing.
    EXPECT_TRUE(overlayMarks(state, 8, 0, 'g', "4:1", 1, 0, 'E').empty());
    EXPECT_TRUE(overlayMarks(state, 2, 0, 'g', "-", 1, 0, 'E').empty());
    const auto c = overlayMarks(state, 9, '2', 'c', "T", 3, 10, 'S');
    ASSERT_EQ(c.size(), 2u);
    // At s 3, channel 9 adds 2 s = 6 for channels 8 and up and 8 s = 24 for qualifier '2'.
    EXPECT_EQ(c[0].x, 3 * 14 + 10 + 9 * 8 * 3 - 1 + 6 + 24);
    EXPECT_EQ(c[1].thickness, 2);
    // No b item came before, so the flag is clear and the second mark is the green box.
    const auto closing = overlayMarks(state, 1, 0, kOverlayClose, "", 1, 0, 'E');
    ASSERT_EQ(closing.size(), 2u);
    EXPECT_EQ(closing[1].color, kMarkGreen);
    EXPECT_TRUE(overlayMarks(state, 1, 0, kOverlayClose, "", 1, 0, 'S').empty());
}

}  // namespace
