#include "fields.h"

#include <charconv>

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

bool readValue(std::string_view field, char separator, double& value) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t' || field[i] == '\r' || field[i] == '\n' ||
                                field[i] == '\v' || field[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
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
