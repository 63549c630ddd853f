#include "bitmap_reader.h"
#include "bmp_fixture.h"
#include "glyphgen_run.h"
#include "process_fixture.h"
#include "source_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace glyph {
namespace {

using testing::BmpParams;

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

class GlyphgenTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing::makeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void picture(const std::string& name, const BmpParams& bmpParams)
    {
        testing::writeBinaryFile(dir_ + "/" + name + ".bmp", testing::makeBmp(bmpParams));
    }

    // Runs glyphgen in the test folder; stdoutPath may name a device such as /dev/full.
    RunResult run(std::vector<std::string> args, const std::string& stdoutPath = "")
    {
        args.insert(args.begin(), GLYPHGEN_PATH);
        const std::string out = stdoutPath.empty() ? dir_ + "/stdout.txt" : stdoutPath;
        const int status = testing::runProcess(args, dir_, out, dir_ + "/stderr.txt");
        return {status, stdoutPath.empty() ? testing::readBinaryFile(out) : "",
                testing::readBinaryFile(dir_ + "/stderr.txt")};
    }

    // What the conversion core writes for one picture of the folder.
    std::string source(const std::string& name, int mode)
    {
        GlyphState state;
        state.mode = mode;
        EXPECT_EQ(readBitmap(state.image, dir_ + "/" + name + ".bmp"), "");
        std::string text;
        EXPECT_EQ(renderSource(state, name, text), "");
        return text;
    }

    std::string dir_;
};

BmpParams fontPicture(int extraRight)
{
    std::vector<int> widths = {1, 1, 1};
    widths.insert(widths.end(), 13, 2);
    widths.insert(widths.end(), 10, 3);
    widths.insert(widths.end(), {2, 2});
    BmpParams bmpParams = testing::fontStrip(widths, 8, 3, extraRight);
    bmpParams.pixels[5] = 1; // a notch in the '!' to tell rows apart
    return bmpParams;
}

BmpParams colourPicture(int width, int height, std::vector<std::uint32_t> pixels)
{
    BmpParams bmpParams;
    bmpParams.width = width;
    bmpParams.height = height;
    bmpParams.pixels = std::move(pixels);
    return bmpParams;
}

TEST_F(GlyphgenTest, NoArgumentsWritesNothing)
{
    const RunResult r = run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(GlyphgenTest, FontsGetFirstCharactersAndAFontTable)
{
    picture("font1", fontPicture(0));
    picture("font2", fontPicture(9));
    const RunResult r = run({"-f", "A=font1", "font2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, source("font1", kModeFont) + source("font2", kModeFont)
                         + "struct font fonts[]= {\n"
                           "{ 'A', 8,  12, font1, font1xpos },\n"
                           "{ '?', 8,  14, font2, font2xpos },\n"
                           "{ 0, 0, 0, 0, 0 }\n"
                           "};\n");
}

TEST_F(GlyphgenTest, PlainAndColourSourcesHaveNoFontTable)
{
    picture("pic", colourPicture(1, 1, {0xFF8040}));
    RunResult r = run({"-c", "pic"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, source("pic", kModeColour));
    EXPECT_NE(r.out.find("0x441f"), std::string::npos);
    r = run({"pic"});
    EXPECT_EQ(r.out, source("pic", kModeHorz));
}

TEST_F(GlyphgenTest, CommandListWritesRecordsEndRecordAndPixels)
{
    // a: 2 x 2, top row 0xFF8040 and white, bottom row black and red. b: 9 x 1 green.
    picture("a", colourPicture(2, 2, {0xFF8040, 0xFFFFFF, 0x000000, 0x0000FF}));
    picture("b", colourPicture(9, 1, std::vector<std::uint32_t>(9, 0x00FF00)));
    const std::string zeros = "0000000000000000";
    const std::string records = "grfw 18000=1880010002000200" + zeros + "\n";
    const std::string recordB = "grfw 18008=1c80010009000100" + zeros + "\n";
    const std::string tail = "grfw 18010=" + zeros + zeros + "\n"
                             "grfw 18018=1f44ffff000000f8\n"
                             "grfw 1801c=e007e007e007e007e007e007e007e007\n"
                             "grfw 18024=e007\n";

    RunResult r = run({"-cl", "a", "b"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, records + recordB + tail);

    r = run({"-v", "-cl", "a", "b"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "# 18018 2 2\n" + records + "# 1801c 9 1\n" + recordB + tail);
}

TEST_F(GlyphgenTest, BrokenPicturesGiveOneErrorLineAndStatus1)
{
    auto hostile = [](std::int32_t w, std::int32_t h, std::uint32_t compression) {
        BmpParams bmpParams = colourPicture(2, 2, {0, 0, 0, 0});
        bmpParams.overrideSize = true;
        bmpParams.rawWidth = w;
        bmpParams.rawHeight = h;
        bmpParams.compression = compression;
        return bmpParams;
    };
    picture("huge", hostile(0x40000000, 0x40000000, 0));
    picture("negative", hostile(-2, 2, 0));
    picture("packed", hostile(2, 2, 2));
    picture("good", colourPicture(1, 1, {0}));

    const struct {
        std::vector<std::string> args;
        std::string err;
        std::string out;
    } cases[] = {
        {{"huge"}, "Error bitmap size 1073741824 x 1073741824\n", ""},
        {{"-c", "negative"}, "Error bitmap size -2 x 2\n", ""},
        {{"-cl", "packed"}, "Unsupported compression 2\n", ""},
        {{"-cl", "good", "huge"}, "Error bitmap size 1073741824 x 1073741824\n",
         "grfw 18000=1880010001000100" + std::string(16, '0') + "\n"},
        {{"missing"}, "Error open get <missing.bmp>\n", ""},
        {{"-f"}, "Error open get <-f.bmp>\n", ""},
        {{"-f", "good"}, "Error font has 1 glyphs, 17 needed\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(GlyphgenTest, WriteErrorOnTheOutputGivesStatus1)
{
    picture("pic", colourPicture(1, 1, {0}));
    for (const char* opt : {"-c", "-cl"}) {
        const RunResult r = run({opt, "pic"}, "/dev/full");
        EXPECT_EQ(r.status, 1) << opt;
        EXPECT_EQ(r.err, "Error write\n") << opt;
    }
}

TEST(GlyphgenChar, QuotesAndBackslashesAreEscaped)
{
    EXPECT_EQ(cCharLiteral('A'), "A");
    EXPECT_EQ(cCharLiteral('\''), "\\'");
    EXPECT_EQ(cCharLiteral('\\'), "\\\\");
    EXPECT_EQ(cCharLiteral('\x01'), "\\001");
    EXPECT_EQ(cCharLiteral('\xE9'), "\\351");
}

// The generated source of fonts (with characters that need escaping) and of a
// 4-bit colour picture compiles for the PC and for the AVR boards.
TEST_F(GlyphgenTest, GeneratedSourceCompilesWithGccAndAvrGcc)
{
    picture("quote", fontPicture(0));
    picture("slash", fontPicture(4));
    BmpParams four;
    four.bits = 4;
    four.width = 7;
    four.height = 3;
    for (int i = 0; i < 21; ++i)
        four.pixels.push_back(static_cast<std::uint32_t>(i % 16));
    for (int i = 0; i < 16; ++i)
        four.palette[i] = 0x111111u * static_cast<std::uint32_t>(i);
    picture("four", four);

    RunResult r = run({"-f", "'=quote", "\\=slash"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("{ '\\'', 8,  12, quote, quotexpos },\n"), std::string::npos);
    EXPECT_NE(r.out.find("{ '\\\\', 8,  13, slash, slashxpos },\n"), std::string::npos);
    testing::writeBinaryFile(dir_ + "/fonts.c", r.out);
    r = run({"-c", "four"});
    ASSERT_EQ(r.status, 0) << r.err;
    testing::writeBinaryFile(dir_ + "/four.c", r.out);
    testing::writeBinaryFile(dir_ + "/all.c",
                             "struct font { char first; unsigned char height; unsigned char bytesPerRow;\n"
                             "              const unsigned char *bits; const int *xpos; };\n"
                             "#include \"fonts.c\"\n#include \"four.c\"\n"
                             "int firstOfSecond(void) { return fonts[1].first + fourInfo[3] + four[0]; }\n");

    const std::vector<std::vector<std::string>> compilers = {
        {"/usr/bin/gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-c", "all.c", "-o", "all.o"},
        {"/usr/bin/avr-gcc", "-mmcu=atmega128", "-Os", "-Wall", "-Werror", "-c", "all.c", "-o", "all-avr.o"},
    };
    for (const auto& cc : compilers) {
        if (::access(cc[0].c_str(), X_OK) != 0) {
            ADD_FAILURE() << cc[0] << " is not installed";
            continue;
        }
        const int status = testing::runProcess(cc, dir_, dir_ + "/cc.out", dir_ + "/cc.err");
        EXPECT_EQ(status, 0) << cc[0] << ": " << testing::readBinaryFile(dir_ + "/cc.err");
    }
}

} // namespace
} // namespace glyph
