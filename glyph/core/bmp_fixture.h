// Test helper: builds bitmap files in memory so the converters' tests make
// their own pictures. Pixels are given top row first; for 1 and 4 bits they
// are palette indexes (for 1 bit: 0 black, 1 white), for 24 bits colours
// 0x00BBGGRR. Header fields can be overridden to build broken files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace glyph::testing {

struct BmpParams {
    int bits = 24;
    int width = 0;
    int height = 0;        // picture height, always positive here
    bool topDown = false;  // stores a negative height and rows top first
    std::vector<std::uint32_t> pixels;
    std::array<std::uint32_t, 16> palette{};  // 0x00BBGGRR
    std::uint32_t headerSize = 40;
    std::uint32_t compression = 0;
    // When set, written as the header's width and height instead.
    bool overrideSize = false;
    std::int32_t rawWidth = 0;
    std::int32_t rawHeight = 0;
};

std::string makeBmp(const BmpParams& bmpParams);
void writeBinaryFile(const std::string& path, const std::string& bytes);
std::string readBinaryFile(const std::string& path);

// A monochrome strip of full-height black glyphs of the given widths,
// separated by one white column, with `margin` white columns on each side.
BmpParams fontStrip(const std::vector<int>& glyphWidths, int height, int margin, int extraRight = 0);

// A fresh empty directory under the system's temporary folder.
std::string makeTempDir();

}  // namespace glyph::testing
