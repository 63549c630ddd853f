// Font re-spacing: a picture holding a strip of glyphs separated by blank
// columns (columns without a black pixel) is re-laid out as a proportional
// font. The two strokes of the double quote become one glyph, the digits get
// cells as wide as the zero, every cell ends with one blank column, and the
// xpos table lists where each cell starts (entry 0 is the space before '!').
// When the cells need more columns than the strip has, the re-laid-out
// picture is widened with blank columns on the right.
#pragma once

#include "bitmap_image.h"

#include <string>
#include <vector>

namespace glyph {

inline constexpr int kMaxGlyphs = 298;
// '!', the two strokes of '"', then '#' .. '/' and the zero: the 17th run.
inline constexpr int kMinFontGlyphs = 17;
inline constexpr int kFirstDigit = 15;  // after merging the quote strokes
inline constexpr int kDigitCount = 10;

struct GlyphRun {
    int start;
    int width;
};

struct FontLayout {
    BitmapImage image;      // glyphs re-spaced; as wide as the source, or wider when the cells need it
    std::vector<int> xpos;  // glyphs found + 1 entries
};

// Runs of non-blank columns, left to right, at most kMaxGlyphs of them.
std::vector<GlyphRun> findGlyphs(const BitmapImage& image);

// Re-lays out the strip in source into layout. Returns an empty string on
// success, else the error text (too few glyphs, or cells beyond the largest
// picture accepted); source is never changed.
std::string relayoutFont(const BitmapImage& source, FontLayout& layout);

}  // namespace glyph
