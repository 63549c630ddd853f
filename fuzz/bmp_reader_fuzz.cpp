// The bitmap reader on any file, then the font re-layout and the source writer on every picture
// it accepts: a refused file leaves the picture as it was, an accepted one is consistent.
#include <cstdint>
#include <string>

#include "bitmap_reader.h"
#include "font_relayout.h"
#include "fuzz_support.h"
#include "glyph_tables.h"
#include "source_writer.h"

using namespace vorn::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = scratchPath("picture.bmp");
    writeWholeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

    glyph::BitmapImage image;
    image.width = 3;
    image.height = 2;
    image.pixels.assign(6, 0x123456);
    const std::string error = glyph::readBitmap(image, path);
    if (!error.empty()) {
        FUZZ_CHECK(image.width == 3 && image.height == 2 && image.pixels.size() == 6);
        return 0;
    }
    FUZZ_CHECK(image.width > 0 && image.height > 0);
    FUZZ_CHECK(image.width <= glyph::kMaxBitmapSide && image.height <= glyph::kMaxBitmapSide);
    FUZZ_CHECK(static_cast<long long>(image.width) * image.height <= glyph::kMaxBitmapPixels);
    FUZZ_CHECK(image.pixels.size() == static_cast<std::size_t>(image.width) * image.height);
    FUZZ_CHECK(image.bitsPerPixel == 1 || image.bitsPerPixel == 4 || image.bitsPerPixel == 24);

    // Rendering is linear in the pixels; large pictures only slow the search down.
    if (image.pixels.size() > 64 * 1024) return 0;
    glyph::FontLayout layout;
    if (glyph::relayoutFont(image, layout).empty()) {
        FUZZ_CHECK(layout.image.pixels.size() == static_cast<std::size_t>(layout.image.width) * layout.image.height);
        FUZZ_CHECK(!layout.xpos.empty());
    }
    glyph::GlyphState state;
    state.image = image;
    for (int language = 0; language < glyph::kLanguageCount; ++language)
        for (int mode = 0; mode < glyph::kModeCount; ++mode) {
            state.language = language;
            state.mode = mode;
            std::string text;
            if (glyph::renderSource(state, "pic", text).empty()) FUZZ_CHECK(!text.empty());
            else
                FUZZ_CHECK(text.empty());
        }
    return 0;
}
