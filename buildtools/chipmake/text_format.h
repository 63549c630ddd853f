// Locale-independent number formatting for the debug and hex files: decimal and hexadecimal
// with a minimum digit count, appended to a string (printf-free and fast).
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace vorn::chipmake {

inline void appendDec(std::string& out, std::int64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

inline void appendHex(std::string& out, std::uint64_t value, int minDigits, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buf[20];
    int n = 0;
    do {
        buf[n++] = digits[value & 15];
        value >>= 4;
    } while (value != 0);
    while (n < minDigits && n < 20) buf[n++] = '0';
    while (n > 0) out.push_back(buf[--n]);
}

// A decimal number padded with blanks on the left to `width` characters ("%2d").
inline void appendDecPadded(std::string& out, std::int64_t value, std::size_t width) {
    std::string digits;
    appendDec(digits, value);
    if (digits.size() < width) out.append(width - digits.size(), ' ');
    out += digits;
}

}  // namespace vorn::chipmake
