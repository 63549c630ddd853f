/*
 * Checks the in-memory stab fix-up and listing clean-up line by line, and checks that the file
 * forms rewrite a changed file and report a missing one.
 */
#include "stab_fixup.h"

#include "platform/atomic_file.h"
#include "whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace vorn::chipmake;

TEST(StabFixup, LineStabsBecomeAbsoluteCLines) {
    std::string out;
    // Covers CRLF being stripped, several blanks, a non-68 stab, an already fixed stab, no blank
    // after ".stabn", and a last line without a line end.
    EXPECT_TRUE(fixLineStabs(".stabn\t68,0,8,.LM0-.LFBB1\n"
                             "\t.stabn 68,0,9,.LM1-.LFBB1\r\n"
                             "\t.stabn  \t68,0,10,.LM2\n"
                             "\t.stabn\t162,0,0,0\n"
                             "\t.stabn\t68,1,3,.LM9-.X\n"
                             "\t.stabn68,0,4,.L-.Y\n"
                             "\tldi r24,lo8(-1)",
                             out));
    EXPECT_EQ(out, ".stabn\t68,1,8,.LM0\n"
                   "\t.stabn 68,1,9,.LM1\n"
                   "\t.stabn  \t68,1,10,.LM2\n"
                   "\t.stabn\t162,0,0,0\n"
                   "\t.stabn\t68,1,3,.LM9-.X\n"
                   "\t.stabn68,0,4,.L-.Y\n"
                   "\tldi r24,lo8(-1)\n");
    // With nothing to change the result is false, although the text is still copied into `out`.
    EXPECT_FALSE(fixLineStabs("\tnop\n\t.stabn\t162,0,0,0\n", out));
    // A line of any length is copied whole.
    std::string longLine = "\t.stabn\t68,0,1," + std::string(5000, 'L') + "-.F";
    // A 5000-character label is fixed like a short one, since lines are handled as views of any
    // length.
    EXPECT_TRUE(fixLineStabs(longLine, out));
    EXPECT_EQ(out, "\t.stabn\t68,1,1," + std::string(5000, 'L') + "\n");
}

TEST(StabFixup, ListingDropsNegativeAndRepeatedNumbers) {
    std::string out;
    // The repeated 2, the negative -3 and the second number-less line, which repeats 0, are
    // dropped.
    EXPECT_TRUE(cleanListing("   1              \t.file \"a.c\"\n"
                             "   2 0000 0E94 0000 \tcall f\n"
                             "   2      0000 \n"
                             "  -3 junk\n"
                             "   3 0004 0895 \tret\n"
                             "no number\n"
                             "no number either\n",
                             out));
    EXPECT_EQ(out, "   1              \t.file \"a.c\"\n"
                   "   2 0000 0E94 0000 \tcall f\n"
                   "   3 0004 0895 \tret\n"
                   "no number\n");
    // Strictly rising numbers drop nothing, so the result is false.
    EXPECT_FALSE(cleanListing("   1 a\n   2 b\n", out));
}

TEST(StabFixup, FilesAreRewrittenOnlyWhenChangedAndMissingFilesAreFatal) {
    namespace fs = std::filesystem;
    // A folder named after the process id keeps parallel test runs apart.
    fs::path dir = fs::temp_directory_path() / ("vorn_fixup_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string s = (dir / "a.s").string(), error, back;
    ASSERT_TRUE(writeFileAtomically(s, "\t.stabn\t68,0,2,.LM1-.LFBB1\n").ok);
    EXPECT_EQ(fixLineStabsInFile(s), "");
    ASSERT_TRUE(vorn::buildtools::readWholeFile(s, back, error));
    EXPECT_EQ(back, "\t.stabn\t68,1,2,.LM1\n");
    // A missing listing gives the open reason, not success.
    EXPECT_EQ(cleanListingFile((dir / "none.lis").string()), "open <" + (dir / "none.lis").string() + ">");
    fs::remove_all(dir);
}
