// Locale-independent number formatting for the generated source texts.
// The converters append decimal and hexadecimal numbers to a std::string
// with std::to_chars, so a user's locale never changes the output.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace glyph {

inline void appendDec(std::string& out, long long value) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// Lower-case hexadecimal, zero-padded to at least minDigits digits.
inline void appendHex(std::string& out, unsigned long long value, int minDigits = 1) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value, 16);
    for (int n = static_cast<int>(res.ptr - buf); n < minDigits; ++n) out.push_back('0');
    out.append(buf, res.ptr);
}

}  // namespace glyph
