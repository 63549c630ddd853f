#include "fields.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace vorn::viewer {
namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

int splitFields(std::string_view line, std::size_t rest, char separator, FieldSpan* out, int maxFields) {
    if (maxFields <= 0 || rest > line.size()) return 0;
    int n = 0;
    std::size_t start = rest;
    for (std::size_t i = rest; i < line.size(); ++i) {
        char c = line[i];
        if (c == separator || c == '\t') {
            out[n++] = {start, i - start};
            if (n == maxFields) return n;
            start = i + 1;
        }
    }
    out[n++] = {start, line.size() - start};
    return n;
}

bool valueField(std::string_view line, std::size_t rest, char separator, int k, std::string_view& field) {
    if (k < 0 || rest > line.size()) return false;
    std::size_t start = rest;
    int seen = 0;
    for (std::size_t i = rest; i < line.size() && seen < k; ++i) {
        if (line[i] == separator || line[i] == '\t') {
            ++seen;
            start = i + 1;
        }
    }
    if (seen < k) return false;
    std::size_t end = start;
    while (end < line.size() && line[end] != separator && line[end] != '\t') ++end;
    field = line.substr(start, end - start);
    return true;
}

namespace {

// Plain decimals ("-12.34", up to 15 digits, no exponent) are exact as mantissa / 10^k, which
// one correctly rounded division gives: the same double as a full parse, several times faster.
bool readPlainDecimal(const char* p, const char* end, bool negative, double& value, DecimalDigits& out) {
    std::uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    bool point = false;
    for (; p < end; ++p) {
        char c = *p;
        if (isDigit(c)) {
            if (++digits > 15) return false;
            mantissa = mantissa * 10 + std::uint64_t(c - '0');
            if (point) ++fraction;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            // Anything after the number but a letter is fine ("21.5%"); e, E and x need the full parse.
            if (c == 'e' || c == 'E' || c == 'x' || c == 'X') return false;
            break;
        }
    }
    if (digits == 0) return false;
    value = plainDecimalValue(mantissa, fraction, negative, out);
    return true;
}

}  // namespace

bool readValue(std::string_view field, char separator, double& value) {
    DecimalDigits digits;
    return readValue(field, separator, value, digits);
}

bool readValue(std::string_view field, char separator, double& value, DecimalDigits& digits) {
    digits.fraction = -1;
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t' || field[i] == '\r' || field[i] == '\n' ||
                                field[i] == '\v' || field[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    if (i < field.size() && (isDigit(field[i]) || (field[i] == '.' && i + 1 < field.size() && isDigit(field[i + 1])))) {
        // The fast path reads a comma as the point only where a comma can be one.
        const char* p = field.data() + i;
        const char* end = field.data() + field.size();
        if (separator != ',' || std::find(p, end, ',') == end) {
            if (readPlainDecimal(p, end, negative, value, digits)) return true;
            digits.fraction = -1;
        }
    }
    // Copy the number's characters, turning the first comma into a point.
    char buf[80];
    std::size_t n = 0;
    bool commaDone = separator == ',';
    for (std::size_t j = i; j < field.size() && n < sizeof buf; ++j) {
        char c = field[j];
        if (c == ',' && !commaDone) {
            c = '.';
            commaDone = true;
        }
        buf[n++] = c;
    }
    bool startsNumber = n > 0 && (isDigit(buf[0]) || (buf[0] == '.' && n > 1 && isDigit(buf[1])));
    if (!startsNumber) return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(buf, buf + n, v, std::chars_format::general);
    if (ec == std::errc::invalid_argument) return false;
    // "0x1A" would read as 0 followed by text: hexadecimal is not a number here.
    if (ptr < buf + n && (*ptr == 'x' || *ptr == 'X') && ptr - buf == 1 && buf[0] == '0') return false;
    if (ec == std::errc::result_out_of_range) {
        // Huge magnitudes clamp; tiny ones are zero.
        bool tiny = false;
        for (const char* p = buf; p < ptr; ++p)
            if ((*p == 'e' || *p == 'E') && p + 1 < ptr && p[1] == '-') tiny = true;
        v = tiny ? 0.0 : kValueLimit;
    }
    if (negative) v = -v;
    if (v > kValueLimit) v = kValueLimit;
    if (v < -kValueLimit) v = -kValueLimit;
    value = v;
    return true;
}

int decimalsOf(std::string_view field, char separator) {
    std::size_t dot = field.find('.');
    if (dot == std::string_view::npos && separator != ',') dot = field.find(',');
    if (dot == std::string_view::npos) return 0;
    int d = 0;
    for (std::size_t i = dot + 1; i < field.size() && isDigit(field[i]) && d < 4; ++i) ++d;
    return d;
}

}  // namespace vorn::viewer
