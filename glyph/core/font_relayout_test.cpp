#include "bmp_fixture.h"
#include "font_relayout.h"

#include <gtest/gtest.h>

namespace glyph {
namespace {

// A grid image from a fixture strip (one colour per pixel, row 0 at the bottom).
BitmapImage toImage(const testing::BmpParams& bmpParams) {
    BitmapImage image;
    image.width = bmpParams.width;
    image.height = bmpParams.height;
    image.bitsPerPixel = 1;
    image.pixels.resize(bmpParams.pixels.size());
    for (int y = 0; y < bmpParams.height; ++y)
        for (int x = 0; x < bmpParams.width; ++x)
            image.pixels[static_cast<std::size_t>(y) * bmpParams.width + x] =
                bmpParams.pixels[static_cast<std::size_t>(bmpParams.height - 1 - y) * bmpParams.width + x] ? kWhite
                                                                                                           : kBlack;
    return image;
}

// '!' 1, quote strokes 1 and 1, 13 glyphs of 3, '0' 4, '1' 2, '2'..'9' 4, ':' 1.
std::vector<int> asciiStrip() {
    std::vector<int> w = {1, 1, 1};
    w.insert(w.end(), 13, 3);
    w.insert(w.end(), {4, 2});
    w.insert(w.end(), 8, 4);
    w.push_back(1);
    return w;
}

std::string inkColumns(const BitmapImage& image) {
    std::string s;
    for (int x = 0; x < image.width; ++x) s += image.at(x, 0) == kBlack ? '#' : '.';
    return s;
}

TEST(FontRelayout, DigitsGetEqualCellsAndXposListsTheCells) {
    const BitmapImage source = toImage(testing::fontStrip(asciiStrip(), 2, 3));
    ASSERT_EQ(source.width, 113);
    FontLayout layout;
    ASSERT_EQ(relayoutFont(source, layout), "");

    std::vector<int> expected = {0, 3, 5};
    for (int i = 0; i < 13; ++i) expected.push_back(9 + 4 * i);
    expected.insert(expected.end(), {61, 66});
    for (int i = 0; i < 8; ++i) expected.push_back(71 + 5 * i);
    expected.insert(expected.end(), {111, 113});
    EXPECT_EQ(layout.xpos, expected);
    EXPECT_EQ(layout.xpos.size(), asciiStrip().size() + 1);

    const std::string ink = inkColumns(layout.image);
    EXPECT_EQ(ink.substr(0, 9), "...#.#.#.");     // space, '!', the quote's strokes
    EXPECT_EQ(ink.substr(61, 10), "####..##..");  // '0', then '1' centred in its cell
    EXPECT_EQ(ink.substr(106, 7), "####.#.");
    EXPECT_EQ(inkColumns(source).substr(0, 6), "...#.#");  // the source is left alone
}

TEST(FontRelayout, WideGapInTheQuoteKeepsBothStrokes) {
    std::vector<int> widths = asciiStrip();
    testing::BmpParams bmpParams = testing::fontStrip(widths, 1, 3, 1);
    // A second blank column between the quote strokes (columns 5 and 7).
    bmpParams.pixels.insert(bmpParams.pixels.begin() + 6, 1);
    bmpParams.pixels.pop_back();
    FontLayout layout;
    ASSERT_EQ(relayoutFont(toImage(bmpParams), layout), "");
    EXPECT_EQ(inkColumns(layout.image).substr(0, 10), "...#.#..#.");
    EXPECT_EQ(layout.xpos[3], 10);
}

TEST(FontRelayout, TooFewGlyphsAreAnError) {
    std::vector<int> few(16, 2);
    FontLayout layout;
    EXPECT_EQ(relayoutFont(toImage(testing::fontStrip(few, 2, 1)), layout), "Error font has 16 glyphs, 17 needed");
    EXPECT_TRUE(layout.xpos.empty());

    BitmapImage blank;
    blank.width = 5;
    blank.height = 1;
    blank.pixels.assign(5, kWhite);
    EXPECT_EQ(relayoutFont(blank, layout), "Error font has 0 glyphs, 17 needed");
}

// Cells need the leading space, the digits' padding and a blank column after
// each glyph: a strip packed with single blank columns and no margin has fewer
// columns, and the re-laid-out picture is widened to hold them all.
TEST(FontRelayout, PictureIsWidenedWhenTheCellsNeedMoreColumns) {
    FontLayout roomy;
    ASSERT_EQ(relayoutFont(toImage(testing::fontStrip(asciiStrip(), 2, 3)), roomy), "");
    ASSERT_EQ(roomy.image.width, 113);

    for (int margin : {0, 2}) {
        SCOPED_TRACE(margin);
        const BitmapImage packed = toImage(testing::fontStrip(asciiStrip(), 2, margin));
        ASSERT_LT(packed.width, 113);
        FontLayout layout;
        ASSERT_EQ(relayoutFont(packed, layout), "");
        EXPECT_EQ(layout.image.width, 113);
        EXPECT_EQ(layout.image.height, 2);
        EXPECT_EQ(layout.xpos, roomy.xpos);
        EXPECT_EQ(layout.image.pixels, roomy.image.pixels);
    }

    // A strip with room to spare keeps its width; the spare columns are blank.
    FontLayout wide;
    ASSERT_EQ(relayoutFont(toImage(testing::fontStrip(asciiStrip(), 2, 3, 5)), wide), "");
    EXPECT_EQ(wide.image.width, 118);
    EXPECT_EQ(inkColumns(wide.image).substr(106), "####.#......");
}

TEST(FontRelayout, FindGlyphsStopsAtTheLimit) {
    std::vector<int> many(kMaxGlyphs + 5, 1);
    const BitmapImage image = toImage(testing::fontStrip(many, 1, 0));
    EXPECT_EQ(findGlyphs(image).size(), static_cast<std::size_t>(kMaxGlyphs));
}

}  // namespace
}  // namespace glyph
