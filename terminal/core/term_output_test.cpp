// Formatting helpers of the terminal output.
#include "core/recording_output.h"
#include "core/term_output.h"

#include <gtest/gtest.h>

TEST(TermOutput, FormatsLongTextsAndCutsMessagesTo199) {
    std::string long600(600, 'x');
    // A 600-character result overflows the 256-byte first attempt and so takes the second
    // formatting pass.
    EXPECT_EQ(strFormat("%s|%d", long600.c_str(), 42), long600 + "|42");
    RecordingOutput out;
    termMessagef(out, "%s %s", "expected:", long600.c_str());
    ASSERT_EQ(out.messages().size(), 1u);
    EXPECT_EQ(out.messages()[0].size(), 199u);
    // Outside text goes in as an argument and stays literal.
    termMessagef(out, "%s", "100%d %s");
    EXPECT_EQ(out.messages()[1], "100%d %s");
}

TEST(TermOutput, StdoutFoldsLineEndsAndStartsMessagesOnANewLine) {
    StdoutTermOutput out;
    ::testing::internal::CaptureStdout();
    // CR LF, CR and LF each print as one LF; "d" leaves the line open, so the message gets an LF
    // first.
    for (char c : std::string("a\r\nb\rc\nd")) out.termPutChar(c);
    out.termMessage("close com");
    // 300 characters are cut to 199.
    out.termMessage(std::string(300, 'y'));
    out.termFlush();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a\nb\nc\nd\nclose com\n" + std::string(199, 'y') + "\n");
}
