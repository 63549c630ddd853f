/*
 * Formats the lines of the "grfw" command list. Each helper appends to a string the caller owns,
 * so the caller chooses the order, such as every record before any pixel data. Each line starts
 * with its word address in lower-case hex and '=', and each 16-bit word follows as two zero-padded
 * hex bytes, low byte first.
 */
#include "command_list.h"

#include "text_append.h"

namespace glyph {
namespace {

// Low byte first, so 0xf800 is written "00f8" and 0x441f is written "1f44".
void appendWord(std::string& out, unsigned word) {
    appendHex(out, word & 0xFF, 2);
    appendHex(out, (word >> 8) & 0xFF, 2);
}

void appendLineStart(std::string& out, std::uint32_t address) {
    out += "grfw ";
    appendHex(out, address);
    out += '=';
}

}  // namespace

void appendRecordLine(std::string& out, std::uint32_t address, std::uint32_t dataAddress, int width, int height) {
    appendLineStart(out, address);
    appendWord(out, dataAddress & 0xFFFF);
    appendWord(out, dataAddress >> 16);
    appendWord(out, static_cast<unsigned>(width));
    appendWord(out, static_cast<unsigned>(height));
    // The data address takes two words and the width and height one word each; these four zero
    // words bring the record to eight words, which is 16 bytes.
    for (int i = 0; i < 4; ++i) appendWord(out, 0);
    out += '\n';
}

void appendEndRecordLine(std::string& out, std::uint32_t address) {
    appendLineStart(out, address);
    for (int i = 0; i < 8; ++i) appendWord(out, 0);
    out += '\n';
}

void appendRecordComment(std::string& out, std::uint32_t dataAddress, int width, int height) {
    out += "# ";
    appendHex(out, dataAddress);
    out += ' ';
    appendDec(out, width);
    out += ' ';
    appendDec(out, height);
    out += '\n';
}

void appendPixelLines(std::string& out, std::uint32_t dataAddress, const BitmapImage& image) {
    std::uint32_t index = 0;
    // y = height - 1 comes out first, and the tests show that row is the picture's top row, so
    // rows count up from the bottom of the image.
    for (int y = image.height - 1; y >= 0; --y)
        for (int x = 0; x < image.width; ++x, ++index) {
            // Every eighth word starts a new line with that word's own address. Nine words at
            // 0x1801c give one line at 0x1801c and one at 0x18024.
            if (index % 8 == 0) {
                if (index > 0) out += '\n';
                appendLineStart(out, dataAddress + index);
            }
            appendWord(out, toRgb565(image.at(x, y)));
        }
    // Closes the last line. A picture with no pixels adds nothing.
    if (index > 0) out += '\n';
}

}  // namespace glyph
