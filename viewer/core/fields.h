// Value fields of a data line. After the time stamp a line is cut into fields at every tab and
// every field separator (two in a row make an empty field); field 0 is what precedes the first
// cut, field k the text after the k-th. Column discovery, the full load, the zoom load and the
// printed page all split lines with splitFields, so a column always names the same text.
// readValue reads a field as a decimal number, locale-independently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorn::viewer {

constexpr double kValueLimit = 21474836.0;  // values are clamped to +-this

struct FieldSpan {
    std::size_t start = 0;
    std::size_t length = 0;
};

// Splits line[rest..] into at most maxFields fields; returns how many were found.
int splitFields(std::string_view line, std::size_t rest, char separator, FieldSpan* out, int maxFields);

// Text of field k of line[rest..], or false when the line has fewer fields.
bool valueField(std::string_view line, std::size_t rest, char separator, int k, std::string_view& field);

// The digits of a value as read: a plain decimal of up to 15 digits ("-12.34") is exactly
// mantissa / 10^fraction; fraction -1 marks any other form (an exponent, more digits, clamped).
struct DecimalDigits {
    std::int64_t mantissa = 0;
    int fraction = -1;
};

// The value of a plain decimal read as its digits (at most 15, `fraction` of them after the
// point), clamped: what readValue gives for it; digits receives what it would receive.
inline double plainDecimalValue(std::uint64_t mantissa, int fraction, bool negative, DecimalDigits& digits) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double m = double(mantissa) / kPow10[fraction];
    const double v = negative ? -m : m;
    digits.mantissa = negative ? -std::int64_t(mantissa) : std::int64_t(mantissa);
    digits.fraction = fraction;
    if (v > kValueLimit || v < -kValueLimit) digits.fraction = -1;
    return v > kValueLimit ? kValueLimit : v < -kValueLimit ? -kValueLimit : v;
}

// A decimal number at the start of the field (leading blanks allowed; a comma stands for the point
// unless ',' separates fields). Words such as "inf", "nan" or "info" and hex such as "0x1A" are not
// numbers. The result is clamped to +-21474836.
bool readValue(std::string_view field, char separator, double& value);
bool readValue(std::string_view field, char separator, double& value, DecimalDigits& digits);

// Digits after the decimal mark of a numeric field, at most 4.
int decimalsOf(std::string_view field, char separator);

}  // namespace vorn::viewer
