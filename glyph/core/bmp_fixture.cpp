/*
 * Builds bitmap files byte by byte, all fields little-endian: a 14-byte file header, then a
 * 40-byte info header padded with zeros to the requested header size, then a palette at 1 and 4
 * bits, then pixel rows padded to four bytes. BmpParams can replace the header's width and height
 * or name other compressions, so tests can make broken files. The file also holds helpers that
 * write and read whole files, lay out monochrome glyph strips and create fresh temporary folders.
 */
#include "bmp_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace glyph::testing {
namespace {

// Low byte first; put32 writes the low half before the high half.
void put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

}  // namespace

std::string makeBmp(const BmpParams& bmpParams) {
    const int paletteEntries = bmpParams.bits == 24 ? 0 : (bmpParams.bits == 1 ? 2 : 16);
    // Bits per row are rounded up to whole bytes and then to a multiple of four. Three pixels take
    // 12 bytes at 24 bits (9 rounded up) and 4 bytes at 1 or 4 bits.
    const std::uint32_t rowSize = ((bmpParams.bits * bmpParams.width + 7) / 8 + 3) / 4 * 4;
    // For example, a 4-bit file with a 40-byte header has its pixels at 14 + 40 + 16 * 4 = 118.
    const std::uint32_t dataOffset = 14 + bmpParams.headerSize + 4 * paletteEntries;

    std::string s;
    s += "BM";
    put32(s, dataOffset + rowSize * bmpParams.height);
    put32(s, 0);
    put32(s, dataOffset);
    put32(s, bmpParams.headerSize);
    // An override is cast to its two's-complement bit pattern, so a width of -3 is written as
    // 0xFFFFFFFD; a top-down picture stores its height negated.
    put32(s, static_cast<std::uint32_t>(bmpParams.overrideSize ? bmpParams.rawWidth : bmpParams.width));
    put32(s, static_cast<std::uint32_t>(bmpParams.overrideSize
                                            ? bmpParams.rawHeight
                                            : (bmpParams.topDown ? -bmpParams.height : bmpParams.height)));
    put16(s, 1);
    put16(s, bmpParams.bits);
    put32(s, bmpParams.compression);
    put32(s, rowSize * bmpParams.height);
    put32(s, 2835);
    put32(s, 2835);
    put32(s, paletteEntries);
    put32(s, 0);
    s.resize(14 + bmpParams.headerSize, '\0');  // version 4/5 header fields left zero
    for (int i = 0; i < paletteEntries; ++i) {
        std::uint32_t c = bmpParams.palette[i];
        s += static_cast<char>((c >> 16) & 0xFF);  // blue
        s += static_cast<char>((c >> 8) & 0xFF);   // green
        s += static_cast<char>(c & 0xFF);          // red
        s += '\0';
    }
    for (int r = 0; r < bmpParams.height; ++r) {
        // Bottom-up files store the bottom picture row first.
        const int pictureRow = bmpParams.topDown ? r : bmpParams.height - 1 - r;
        std::string row(rowSize, '\0');
        for (int x = 0; x < bmpParams.width; ++x) {
            const std::uint32_t v = bmpParams.pixels.at(static_cast<std::size_t>(pictureRow) * bmpParams.width + x);
            if (bmpParams.bits == 1) {
                // The most significant bit comes first, so pixel 0 sets 0x80 of byte 0; index 0
                // leaves its bit clear.
                if (v) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
            } else if (bmpParams.bits == 4) {
                // Even pixels take the high nibble, so indexes 5 and 1 make the byte 0x51.
                row[x / 2] = static_cast<char>(row[x / 2] | ((v & 0xF) << ((x % 2) ? 0 : 4)));
            } else {
                row[3 * x] = static_cast<char>((v >> 16) & 0xFF);
                row[3 * x + 1] = static_cast<char>((v >> 8) & 0xFF);
                row[3 * x + 2] = static_cast<char>(v & 0xFF);
            }
        }
        s += row;
    }
    return s;
}

void writeBinaryFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::string readBinaryFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

BmpParams fontStrip(const std::vector<int>& glyphWidths, int height, int margin, int extraRight) {
    BmpParams bmpParams;
    bmpParams.bits = 1;
    // Each glyph takes its width plus one separating column, less one after the last; the margins
    // and extraRight are added on top. For the 27-glyph ASCII strip, whose widths sum to 81,
    // margin 3 gives 81 + 27 - 1 + 6 = 113.
    int width = 2 * margin + extraRight;
    for (int w : glyphWidths) width += w + 1;
    width -= 1;
    bmpParams.width = width;
    bmpParams.height = height;
    // Every pixel starts white (1), then each glyph's columns are set to black (0) over the full
    // height.
    bmpParams.pixels.assign(static_cast<std::size_t>(width) * height, 1);
    int x = margin;
    for (int w : glyphWidths) {
        for (int c = 0; c < w; ++c)
            for (int y = 0; y < height; ++y) bmpParams.pixels[static_cast<std::size_t>(y) * width + x + c] = 0;
        x += w + 1;
    }
    return bmpParams;
}

std::string makeTempDir() {
    // A new folder of a random name (create_directory fails on a name that exists).
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() /
                               ("glyphtest" + std::to_string(random()) + "_" + std::to_string(random()));
        std::error_code ec;
        // The error code absorbs failures, so a clash or other error just tries another random
        // name; after 100 misses it throws.
        if (std::filesystem::create_directory(candidate, ec)) return candidate.generic_string();
    }
    throw std::runtime_error("no temporary folder could be made");
}

}  // namespace glyph::testing
