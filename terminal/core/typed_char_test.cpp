#include "core/typed_char.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedChar, SendAndEchoByModeAndKey) {
    struct Case {
        unsigned char c;
        bool lf;
        bool modem;
        bool open;
        const char* send;
        const char* echo;
        bool ctrlZ;
    };
    const Case cases[] = {
        {'a', false, false, true, "a", "a", false},
        {'a', false, true, true, "a", "", false},    // modem mode: sent, not shown
        {'a', false, false, false, "a", "", false},  // no link: the view is read-only
        {3, false, false, true, "", "", false},      // Ctrl+C: nothing
        {13, false, false, true, "\r", "\n", false},
        {13, true, false, true, "\n", "\n", false},  // LF-on-Enter
        {26, false, false, true, "\x1a", "", true},  // Ctrl+Z shows ^Z in any mode
        {26, false, true, true, "\x1a", "", true},
        {1, false, false, true, "\x01", "", false},  // other control keys are sent, not echoed
        {22, false, false, true, "pasted\r\ntext", "pasted\r\ntext", false},
    };
    for (const auto& c : cases) {
        const auto e = typedCharEffects(c.c, c.lf, c.modem, c.open, "pasted\r\ntext");
        EXPECT_EQ(e.send, c.send) << int(c.c);
        EXPECT_EQ(e.echo, c.echo) << int(c.c);
        EXPECT_EQ(e.showCtrlZ, c.ctrlZ) << int(c.c);
    }
    EXPECT_TRUE(typedCharEffects(8, false, false, true, "").eraseLast);
    EXPECT_TRUE(typedCharEffects(22, false, false, true, "").send.empty());  // empty clipboard sends nothing
}

}  // namespace
