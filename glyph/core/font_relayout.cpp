/*
 * Finds a strip's glyphs as runs of columns that contain black pixels, then copies them into a new
 * picture with fixed spacing. relayoutFont merges the two quote strokes and takes the zero's width
 * as the digit width. It works out every cell start into xpos before copying, so the total size is
 * checked before anything is allocated. Only on success does it move the result into the caller's
 * layout.
 */
#include "font_relayout.h"

#include "bitmap_reader.h"
#include "text_append.h"

#include <algorithm>

namespace glyph {
namespace {

// Pixel value of a written blank column: any non-zero value is "no ink".
constexpr std::uint32_t kBlankPixel = 1;

// A column counts as blank when none of its pixels equals kBlack, whatever other colours it holds.
bool columnIsBlank(const BitmapImage& image, int x) {
    for (int y = 0; y < image.height; ++y)
        if (image.at(x, y) == kBlack) return false;
    return true;
}

struct Cell {
    int padBefore;
    int padAfter;
};

Cell cellPadding(int index, int digitWidth, int glyphWidth) {
    // Only digits narrower than the zero are padded, with the odd spare column going after.
    // Against a width of 4, a width of 3 gives {0, 1} and a width of 2 gives {1, 1}.
    if (index < kFirstDigit || index >= kFirstDigit + kDigitCount || digitWidth <= glyphWidth) return {0, 0};
    const int spare = digitWidth - glyphWidth;
    return {spare / 2, spare - spare / 2};
}

}  // namespace

std::vector<GlyphRun> findGlyphs(const BitmapImage& image) {
    std::vector<GlyphRun> glyphs;
    int x = 0;
    while (x < image.width && static_cast<int>(glyphs.size()) < kMaxGlyphs) {
        if (columnIsBlank(image, x)) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < image.width && !columnIsBlank(image, x)) ++x;
        glyphs.push_back({start, x - start});
    }
    return glyphs;
}

std::string relayoutFont(const BitmapImage& source, FontLayout& layout) {
    std::vector<GlyphRun> glyphs = findGlyphs(source);
    const int found = static_cast<int>(glyphs.size());
    if (found < kMinFontGlyphs) {
        std::string err = "Error font has ";
        appendDec(err, found);
        err += " glyphs, ";
        appendDec(err, kMinFontGlyphs);
        err += " needed";
        return err;
    }

    // The double quote is drawn as two strokes: one glyph from the first
    // stroke's start to the second stroke's end.
    glyphs[1].width = glyphs[2].start + glyphs[2].width - glyphs[1].start;
    glyphs.erase(glyphs.begin() + 2);

    const int digitWidth = glyphs[kFirstDigit].width;

    // Work out every cell first: a strip packed tightly (single blank columns,
    // no margin) needs more columns than it has, and the picture is widened.
    std::vector<int> xpos;
    xpos.reserve(glyphs.size() + 2);
    xpos.push_back(0);
    // The space cell is half the digit width plus one, 3 for a zero of width 4. long long keeps
    // the running total from overflowing before the size check.
    long long column = digitWidth / 2 + 1;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Cell pad = cellPadding(static_cast<int>(i), digitWidth, glyphs[i].width);
        xpos.push_back(static_cast<int>(column));
        column += pad.padBefore + glyphs[i].width + pad.padAfter + 1;
    }
    if (column > kMaxBitmapSide || column * source.height > kMaxBitmapPixels) {
        std::string err = "Error font cells too wide (";
        appendDec(err, column);
        err += " columns)";
        return err;
    }
    xpos.push_back(static_cast<int>(column));

    FontLayout result;
    result.image.width = std::max(source.width, static_cast<int>(column));
    result.image.height = source.height;
    result.image.bitsPerPixel = source.bitsPerPixel;
    result.image.palette = source.palette;
    result.image.pixels.assign(static_cast<std::size_t>(result.image.width) * source.height, kBlankPixel);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Cell pad = cellPadding(static_cast<int>(i), digitWidth, glyphs[i].width);
        // xpos[i + 1] is glyph i's cell, because xpos[0] belongs to the space.
        const int to = xpos[i + 1] + pad.padBefore;
        for (int c = 0; c < glyphs[i].width; ++c)
            for (int y = 0; y < source.height; ++y)
                result.image
                    .pixels[static_cast<std::size_t>(to + c) + static_cast<std::size_t>(y) * result.image.width] =
                    source.at(glyphs[i].start + c, y);
    }
    result.xpos = std::move(xpos);
    // layout is assigned only here, so after any error it keeps what it held.
    layout = std::move(result);
    return {};
}

}  // namespace glyph
