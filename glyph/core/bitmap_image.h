// A picture read from a bitmap file: its size, its grid of colours and the
// file's 16-entry palette. Row 0 of the grid is the bottom row of the
// picture; colours are 0x00BBGGRR (0 black, 0xFFFFFF white). The reader
// fills it, the font re-layout makes a re-spaced copy and the source writer
// and previews read it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace glyph {

inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;

struct BitmapImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;                     // of the source file: 1, 4 or 24
    std::vector<std::uint32_t> pixels;        // width * height, column + row * width
    std::array<std::uint32_t, 16> palette{};  // file palette as 0x00BBGGRR

    bool empty() const { return width <= 0 || height <= 0; }

    // Pixels outside the picture read as white, the background of the LCD.
    std::uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return kWhite;
        return pixels[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width];
    }
};

// ((R >> 3) << 11) | ((G >> 2) << 5) | (B >> 3) of a 0x00BBGGRR colour.
inline std::uint16_t toRgb565(std::uint32_t colour) {
    unsigned r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The first of palette entries 0..14 with the colour's blue, green and red;
// 15 when none matches.
inline int paletteIndex(const BitmapImage& image, std::uint32_t colour) {
    for (int i = 0; i < 15; ++i)
        if ((image.palette[i] & 0xFFFFFF) == (colour & 0xFFFFFF)) return i;
    return 15;
}

}  // namespace glyph
