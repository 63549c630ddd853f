// Reads Windows bitmap files (1, 4 and 24 bits per pixel, uncompressed,
// bottom-up or top-down) into a BitmapImage. The headers are checked before
// anything is allocated, so a broken or hostile file gives an error text and
// leaves the caller's picture as it was.
#pragma once

#include "bitmap_image.h"

#include <string>

namespace glyph {

// Largest picture side and area accepted; far beyond any LCD picture or font
// strip, small enough that the grid always fits in memory.
inline constexpr int kMaxBitmapSide = 32768;
inline constexpr long long kMaxBitmapPixels = 16LL * 1024 * 1024;

// Reads the file at path into image. Returns an empty string on success,
// else the error text; on error image is unchanged.
std::string readBitmap(BitmapImage& image, const std::string& path);

}  // namespace glyph
