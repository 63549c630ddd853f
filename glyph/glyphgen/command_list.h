// The "grfw" command list that loads colour pictures straight into the
// board's graphic memory, addressed in 16-bit words from 0x18000: one 16-byte
// record per picture (data address, width, height, 8 zero bytes), an all-zero
// end record, then each picture's RGB565 words from the top row down, eight
// words to a line. Words are written as two hex bytes, low byte first.
#pragma once

#include "bitmap_image.h"

#include <cstdint>
#include <string>

namespace glyph {

inline constexpr std::uint32_t kGraphicTableBase = 0x18000;

// Word address of picture k's record.
inline std::uint32_t recordAddress(int k) { return kGraphicTableBase + 8u * static_cast<std::uint32_t>(k); }

// "grfw <record address>=<16 bytes>\n" for a picture whose words start at dataAddress.
void appendRecordLine(std::string& out, std::uint32_t address, std::uint32_t dataAddress, int width, int height);

// The end record: "grfw <address>=" and eight zero words.
void appendEndRecordLine(std::string& out, std::uint32_t address);

// "# <data address> <width> <height>\n", the verbose comment before a record.
void appendRecordComment(std::string& out, std::uint32_t dataAddress, int width, int height);

// The picture's pixels as RGB565 words from dataAddress on, top row first.
void appendPixelLines(std::string& out, std::uint32_t dataAddress, const BitmapImage& image);

}  // namespace glyph
