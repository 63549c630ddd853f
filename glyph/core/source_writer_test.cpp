#include "bitmap_reader.h"
#include "bmp_fixture.h"
#include "source_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace glyph {
namespace {

using testing::BmpParams;

const std::string kCHead = "// Do not change ! \n// This file was created by glyphgen \n";

class SourceWriterTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing::makeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Reads bmpParams through a real file into a state with the given mode and language.
    GlyphState load(const BmpParams& bmpParams, int mode = kModeHorz, int language = 0) {
        const std::string path = dir_ + "/in.bmp";
        testing::writeBinaryFile(path, testing::makeBmp(bmpParams));
        GlyphState state;
        state.mode = mode;
        state.language = language;
        EXPECT_EQ(readBitmap(state.image, path), "");
        return state;
    }

    std::string render(const GlyphState& state, const std::string& name = "img") {
        std::string text;
        EXPECT_EQ(renderSource(state, name, text), "");
        return text;
    }

    std::string dir_;
};

BmpParams mono(int width, int height, std::vector<std::uint32_t> pixels) {
    BmpParams bmpParams;
    bmpParams.bits = 1;
    bmpParams.width = width;
    bmpParams.height = height;
    bmpParams.pixels = std::move(pixels);
    return bmpParams;
}

TEST_F(SourceWriterTest, MonochromeLeftPixelBlackGives128) {
    const GlyphState state = load(mono(8, 1, {0, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(render(state), kCHead + "const unsigned short imgInfo[]={ 8, 1, 1 };\n"
                                      "const unsigned char img[]={\n\t128,\n\n};\n");
}

TEST_F(SourceWriterTest, MonochromeRowsRunBottomUpAndPixelsPastTheEdgeAreBlank) {
    // 10 x 2: top row all black, bottom row black at x = 0 and x = 9 only.
    std::vector<std::uint32_t> px(20, 1);
    for (int x = 0; x < 10; ++x) px[x] = 0;
    px[10] = 0;
    px[19] = 0;
    const GlyphState state = load(mono(10, 2, px));
    EXPECT_EQ(render(state), kCHead + "const unsigned short imgInfo[]={ 10, 2, 1 };\n"
                                      "const unsigned char img[]={\n\t128,64,\n\t255,192,\n\n};\n");
}

TEST_F(SourceWriterTest, ColourModeWritesRgb565Words) {
    BmpParams bmpParams;
    bmpParams.width = 1;
    bmpParams.height = 1;
    bmpParams.pixels = {0xFF8040};
    const GlyphState state = load(bmpParams, kModeColour);
    EXPECT_EQ(render(state), kCHead + "const unsigned short imgInfo[]={ 1, 1, 16 };\n"
                                      "const unsigned short img[]={\n\t0x441f,\n\n};\n");
    // The same picture in a monochrome mode is one byte: not black, so no ink.
    GlyphState horz = state;
    horz.mode = kModeHorz;
    EXPECT_NE(render(horz).find("const unsigned char img[]={\n\t0,\n"), std::string::npos);
}

TEST_F(SourceWriterTest, FourBitColourWritesPaletteAndIndexes) {
    BmpParams bmpParams;
    bmpParams.bits = 4;
    bmpParams.width = 5;
    bmpParams.height = 1;
    for (int i = 0; i < 16; ++i) bmpParams.palette[i] = 0x010101u * static_cast<std::uint32_t>(i * 16);
    bmpParams.palette[14] = bmpParams.palette[2];  // a duplicate: the first entry wins
    bmpParams.palette[15] = 0x0000FF;              // a colour not among entries 0..14
    bmpParams.pixels = {0, 3, 15, 14, 1};
    const GlyphState state = load(bmpParams, kModeColour);
    std::string palette;
    for (std::uint32_t c : bmpParams.palette) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%04x,", toRgb565(c));
        palette += buf;
    }
    // The last group holds pixel 4 and three blank (white) pixels past the edge: white is
    // entry 15 here, as is the foreign colour.
    EXPECT_EQ(render(state), kCHead + "const unsigned short imgInfo[]={ 5, 1, 4,\n\t" + palette +
                                 " };\nconst unsigned short img[]={\n\t0x03f2,0x1fff,\n\n};\n");
}

TEST_F(SourceWriterTest, TopDownAndBottomUpGiveTheSameSource) {
    for (int bits : {1, 4, 24}) {
        SCOPED_TRACE(bits);
        BmpParams bmpParams;
        bmpParams.bits = bits;
        bmpParams.width = 9;
        bmpParams.height = 3;
        for (int i = 0; i < 16; ++i) bmpParams.palette[i] = 0x0F0F0Fu * static_cast<std::uint32_t>(i);
        for (int i = 0; i < 27; ++i)
            bmpParams.pixels.push_back(bits == 1 ? (i * 7) % 3 % 2 : bits == 4 ? (i * 5) % 16 : 0x10305u * i);
        const std::string bottomUp = render(load(bmpParams, kModeColour));
        bmpParams.topDown = true;
        EXPECT_EQ(render(load(bmpParams, kModeColour)), bottomUp);
    }
}

TEST_F(SourceWriterTest, AssemblerAndBasicLinesBreakAfterTheCounterReaches64) {
    BmpParams wide;
    wide.width = 20;
    wide.height = 2;
    wide.pixels.assign(40, 0xFFFFFF);
    wide.pixels[20] = 0x0000FF;  // bottom row starts with pure red
    const GlyphState asmState = load(wide, kModeColour, 2);
    std::string row1 = "\t.dw 0xf800";
    for (int i = 1; i < 16; ++i) row1 += ",0xffff";
    std::string row2 = "\t.dw 0xffff";
    for (int i = 1; i < 16; ++i) row2 += ",0xffff";
    EXPECT_EQ(render(asmState), "; created by glyphasm.exe \nimg:" + row1 + "\n\t.dw 0xffff,0xffff,0xffff,0xffff\n" +
                                    row2 + "\n\t.dw 0xffff,0xffff,0xffff,0xffff\n\n");

    // 264 monochrome pixels: 33 bytes a row, 32 of them on the first line.
    std::vector<std::uint32_t> px(264, 1);
    px[263] = 0;
    const GlyphState basState = load(mono(264, 1, px), kModeHorz, 3);
    std::string line = "imgd:\tfcb 0";
    for (int i = 1; i < 32; ++i) line += ",0";
    EXPECT_EQ(render(basState), "' created by glyphasm.exe \nimg:\tfdb 264,1,imgd\n" + line + "\n\tfcb 1\n\n");
}

// ".db" takes bytes only and pads every line of an odd number of bytes with a
// zero byte: words go in ".dw" lines, and rows of an odd number of bytes share
// lines. The GNU syntax has neither limit.
TEST_F(SourceWriterTest, AssemblerLinesKeepEveryByteInBothSyntaxes) {
    // 24 x 3 monochrome, 3 bytes a row: ink at the left of the bottom row only.
    std::vector<std::uint32_t> px(72, 1);
    px[48] = 0;
    GlyphState monoState = load(mono(24, 3, px), kModeHorz, 2);
    BmpParams four;
    four.bits = 4;
    four.width = 4;
    four.height = 1;
    for (int i = 0; i < 16; ++i) four.palette[i] = 0x111111u * static_cast<std::uint32_t>(i);
    four.pixels = {1, 2, 3, 4};
    GlyphState fourState = load(four, kModeColour, 2);

    const std::string head = "; created by glyphasm.exe \n";
    const std::string gnuHead = head + "\t.section .progmem.data,\"a\",@progbits\n\t.global img\n";
    EXPECT_EQ(render(monoState), head + "img:\t.db 128,0,0,0,0,0\n\t.db 0,0,0\n\n");
    EXPECT_EQ(render(fourState), head + "img:\t.dw 0x1234\n\n");
    monoState.gnuAssembler = true;
    fourState.gnuAssembler = true;
    EXPECT_EQ(render(monoState), gnuHead + "img:\t.byte 128,0,0\n\t.byte 0,0,0\n\t.byte 0,0,0\n\n");
    EXPECT_EQ(render(fourState), gnuHead + "img:\t.word 0x1234\n\n");
}

TEST_F(SourceWriterTest, FontModeRespacesAndWritesTheXposTable) {
    // '!', two quote strokes, 13 glyphs '#'..'/', then '0' .. '2'.
    std::vector<int> widths = {1, 1, 1};
    widths.insert(widths.end(), 13, 1);
    widths.insert(widths.end(), {2, 1, 2});
    const GlyphState state = load(testing::fontStrip(widths, 1, 3), kModeFont);
    const std::string text = render(state, "f");
    // D = 2: 2 blank columns, '!' at 2, '"' at 4, '#'..'/' every 2 from 8, '0' at 34,
    // '1' centred in a cell of 2 at 37, '2' at 40, end at 43.
    EXPECT_EQ(text, kCHead + "const unsigned char f[]={\n\t42,170,170,170,180,192,\n\n};\n"
                             "const int fxpos[20]={\n"
                             "\t0,2,4,8,10,12,14,16, 18,20,22,24,26,28,30,32,\n"
                             "\t34,37,40,43,\n};\n");

    // In assembler the xpos table is assembler too: sixteen words a line.
    GlyphState asmState = state;
    asmState.language = 2;
    const std::string xpos = "fxpos:\t.dw 0,2,4,8,10,12,14,16,18,20,22,24,26,28,30,32\n\t.dw 34,37,40,43\n";
    EXPECT_EQ(render(asmState, "f"), "; created by glyphasm.exe \nf:\t.db 42,170,170,170,180,192\n\n" + xpos);
    asmState.gnuAssembler = true;
    std::string gnuXpos = "\t.global fxpos\n" + xpos;
    gnuXpos.replace(gnuXpos.find(".dw"), 3, ".word");
    gnuXpos.replace(gnuXpos.find(".dw"), 3, ".word");
    EXPECT_NE(render(asmState, "f").find("\nf:\t.byte 42,170,170,170,180,192\n\n" + gnuXpos), std::string::npos);
}

TEST_F(SourceWriterTest, WritesFilesInPlaceAndReportsErrors) {
    const GlyphState state = load(mono(8, 1, {0, 1, 1, 1, 1, 1, 1, 1}));
    const std::string out = dir_ + "/img.c";
    ASSERT_EQ(writeSource(state, out, "img"), "");
    EXPECT_EQ(testing::readBinaryFile(out), render(state));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);  // in.bmp, img.c: no leftovers

    EXPECT_EQ(writeSource(state, dir_ + "/missing/img.c", "img"), "Error open");
    EXPECT_EQ(writeSource(GlyphState{}, out, "img"), "Error no image read");
    GlyphState font = state;
    font.mode = kModeFont;
    EXPECT_EQ(writeSource(font, out, "img"), "Error font has 1 glyphs, 17 needed");
    EXPECT_EQ(testing::readBinaryFile(out), render(state));  // a failed run leaves the file alone
}

}  // namespace
}  // namespace glyph
