// UTF-8 to Latin-1 for the terminal view.
#include "text_encoding.h"

namespace {

// Length of the UTF-8 sequence at text[i], 0 when it is not a valid one.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    if (n == 2 && c < 0xC2) return 0;  // overlong
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

std::string latin1FromUtf8(std::string_view text) {
    bool multibyte = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceLength(text, i);
        if (n == 0) return std::string(text);  // not UTF-8: board bytes stay as they are
        multibyte |= n > 1;
        i += n;
    }
    if (!multibyte) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceLength(text, i);
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (n == 1) {
            out += static_cast<char>(c);
        } else if (n == 2) {
            const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            out += code < 256 ? static_cast<char>(code) : '?';
        } else {
            out += '?';
        }
        i += n;
    }
    return out;
}
