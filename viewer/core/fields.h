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

// A decimal number at the start of the field (leading blanks allowed; a comma stands for the point
// unless ',' separates fields). Words such as "inf", "nan" or "info" and hex such as "0x1A" are not
// numbers. The result is clamped to +-21474836.
bool readValue(std::string_view field, char separator, double& value);
bool readValue(std::string_view field, char separator, double& value, DecimalDigits& digits);

// Digits after the decimal mark of a numeric field, at most 4.
int decimalsOf(std::string_view field, char separator);

}  // namespace vorn::viewer
