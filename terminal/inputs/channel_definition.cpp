// Channel definition codec: parse, compose, short number forms, character checks.
#include "inputs/channel_definition.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
// Codes below 32 and DEL (127) count as control characters.
bool isControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

bool hasOperationMode(char mode) { return mode == 'a' || mode == 'c' || mode == 'k' || mode == 'p' || mode == 'v'; }

// Non-finite values read as 0, others are clamped into the signed 32-bit range before truncation.
long clampedLong(double v) {
    if (!std::isfinite(v)) return 0;
    if (v > 2147483647.0) return 2147483647L;
    if (v < -2147483648.0) return -2147483647L - 1;
    return static_cast<long>(v);
}

// Text up to a stop character, at most max characters.
std::string textUntil(const char*& p, std::size_t max, bool stopAtSemicolon) {
    std::string text;
    while (*p && !isControl(*p) && *p != ' ' && *p != ',' && !(stopAtSemicolon && *p == ';')) {
        if (text.size() < max) text += *p;
        ++p;
    }
    return text;
}

}  // namespace

ChannelDefinition parseChannelDefinition(std::string_view value) {
    ChannelDefinition d;
    const std::string copy(value);
    const char* p = copy.c_str();
    // Mode code: one character, a second when it is a letter, then a decimal number.
    const char* modeStart = p;
    if (*p) ++p;
    if (isLetter(*p)) ++p;
    while (isDigit(*p)) ++p;
    d.modeCode.assign(modeStart, p);

    if (*p == '*') {
        ++p;
        char* endInt = nullptr;
        char* endFloat = nullptr;
        // The multiplier is read both as an integer (models E and 2) and as a float (models S and
        // F) from the same spot; the float end is used whenever it read anything, e.g. "*1.5+20,1"
        // moves on to "+20,1".
        d.op.multiplierInt = static_cast<std::int32_t>(clampedLong(std::strtol(p, &endInt, 10)));
        const double m = std::strtod(p, &endFloat);
        d.op.multiplier = std::isfinite(m) ? static_cast<float>(m) : 0.f;
        p = endFloat > p ? endFloat : endInt;
        const char* offsetText = p;
        d.op.offsetInt = static_cast<std::int32_t>(clampedLong(std::strtol(offsetText, &endInt, 10)));
        const double o = std::strtod(offsetText, &endFloat);
        d.op.offset = std::isfinite(o) ? static_cast<float>(o) : 0.f;
        // "+0.5,3" (model S) ends at the ','; "-115.3" (decimals after '.') ends at the integer.
        p = (endFloat > offsetText && *endFloat == ',') ? endFloat : endInt;
        if (*p == ',' || *p == '.') {
            if (isDigit(p[1])) {
                ++p;
                const long decimals = std::strtol(p, &endInt, 10);
                // The decimals are clamped to 0..7.
                d.op.decimals = static_cast<std::uint8_t>(std::min(std::max(decimals, 0L), 7L));
                p = endInt;
            }
        }
    }

    // Trailing items are '<' or '>' limits and ",x=" pairs in any order; the first piece that fits
    // neither ends the parse and the rest of the value is ignored.
    while (*p) {
        char* end = nullptr;
        if (*p == '<' || *p == '>') {
            const double v = std::strtod(p + 1, &end);
            if (end == p + 1) break;
            (*p == '<' ? d.lowAlarm : d.highAlarm) = static_cast<int>(clampedLong(v));
            p = end;
            continue;
        }
        if (*p != ',' || !isLetter(p[1]) || p[2] != '=') break;
        const char key = p[1];
        p += 3;
        if (key == 'c') {
            // An expression may hold ';' but a name stops at it; both keep at most 100 characters.
            d.expression = textUntil(p, 100, false);
        } else if (key == 'n') {
            d.name = textUntil(p, 100, true);
        } else if (key == 'm') {
            int storage = 0;
            while (*p && !isControl(*p) && *p != ' ' && *p != ',') {
                if (*p == 'a') storage |= kStorageAverage;
                if (*p == 'm') storage |= kStorageMinimum;
                if (*p == 'M') storage |= kStorageMaximum;
                ++p;
            }
            // A storage text with none of 'a', 'm', 'M' falls back to average.
            d.storage = storage ? storage : kStorageAverage;
        } else if (key == 'd' || key == 'l' || key == 'p') {
            // With no digits strtol leaves p where it was and gives 0, and the loop then ends at
            // the unknown character.
            const long v = std::strtol(p, &end, 10);
            p = end;
            if (key == 'd') d.diff = v != 0;
            else if (key == 'l')
                d.lcd = static_cast<int>(v);
            else
                d.reference = static_cast<int>(v);
        } else {
            break;
        }
    }
    // A low limit takes precedence: when both limits are set the digital alarm reads as WhenZero.
    if (d.lowAlarm != 0) d.digitalAlarm = DigitalAlarm::WhenZero;
    else if (d.highAlarm != 0)
        d.digitalAlarm = DigitalAlarm::WhenOne;
    return d;
}

std::string composedModeCode(std::string_view modeCode) {
    if (modeCode.empty()) return "-";
    std::string code(1, modeCode[0]);
    if (modeCode.size() > 1 && isLetter(modeCode[1])) {
        code += modeCode[1];
    } else {
        std::size_t i = 1;
        unsigned long n = 0;
        bool any = false;
        // The number is read from at most nine digits and rewritten without leading zeros, so
        // "k01" becomes "k1"; anything after the digits is dropped.
        while (i < modeCode.size() && isDigit(modeCode[i]) && i < 10) {
            n = n * 10 + static_cast<unsigned long>(modeCode[i] - '0');
            any = true;
            ++i;
        }
        if (any) code += std::to_string(n);
    }
    return code;
}

// Digits are cut, not rounded: 0.3814697265625 prints as "0.381469726562" and is cut after the
// eighth significant digit, "0.38146972"; 1.5 is cut to "1.500000" and trimmed to "1.5", and
// 123456789.5 keeps its whole integer part plus one decimal.
std::string shortNumber(double x) {
    if (x == 0) return "0";
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.12f", x);
    int significant = 0;
    bool pointPassed = false;
    std::size_t cut = 0;
    for (std::size_t i = 0; buffer[i]; ++i) {
        const char c = buffer[i];
        if (c == '.') pointPassed = true;
        if (isDigit(c) && (significant > 0 || c != '0')) ++significant;
        if (significant >= 8 && pointPassed && isDigit(c)) {
            cut = i + 1;
            break;
        }
    }
    std::string text = buffer;
    if (cut > 0) {
        text.resize(cut);
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

std::string shortSignedNumber(double x) {
    if (x == 0) return {};
    const std::string text = shortNumber(x);
    // Positive values get a '+', so the result can follow the multiplier directly as "*1.5+20".
    return text[0] == '-' ? text : "+" + text;
}

std::string composeChannelDefinition(const ChannelDefinition& d, const BoardKind& board) {
    const std::string mode = composedModeCode(d.modeCode);
    std::string text = mode;
    const char m = mode[0];
    const ChannelOperation& op = d.op;
    char buffer[160];
    if (hasOperationMode(m)) {
        if (board.model == 'S') {
            // Written whenever any part is set; a zero multiplier is written as 1, and only the
            // float offset goes into the text.
            if (op.multiplier != 0 || op.offsetInt != 0 || op.offset != 0 || op.decimals != 0) {
                text += "*" + shortNumber(op.multiplier == 0 ? 1.0 : op.multiplier);
                text += shortSignedNumber(op.offset);
                text += "," + std::to_string(op.decimals);
            }
        } else if (board.model == 'F') {
            if (op.multiplier != 0 || op.offsetInt != 0 || op.decimals != 0) {
                // Model F writes the integer offset, e.g. "*0.38146973+0,1".
                std::snprintf(buffer, sizeof buffer, "*%.8f%+d,%d", op.multiplier == 0 ? 1.0 : op.multiplier,
                              op.offsetInt, op.decimals);
                text += buffer;
            }
        } else if (op.multiplierInt != 0) {
            // Models E and 2 write only when the integer multiplier is set, e.g. "*10-115,3".
            std::snprintf(buffer, sizeof buffer, "*%d%+d,%d", op.multiplierInt, op.offsetInt, op.decimals);
            text += buffer;
        }
    }
    // Limits go only to models F and S with firmware 603 or later; mode d writes its digital alarm
    // as "<1" or ">1" instead of raw limits.
    if ((board.model == 'F' || board.model == 'S') && board.firmware >= 603) {
        if (m == 'd') {
            if (d.digitalAlarm == DigitalAlarm::WhenZero) text += "<1";
            if (d.digitalAlarm == DigitalAlarm::WhenOne) text += ">1";
        } else {
            if (d.lowAlarm != 0) text += "<" + std::to_string(d.lowAlarm);
            if (d.highAlarm != 0) text += ">" + std::to_string(d.highAlarm);
        }
    }
    if (board.model == 'S') {
        if (d.name && !d.name->empty()) text += ",n=" + *d.name;
        if (d.diff) text += ",d=1";
        if (d.reference > 0) text += ",p=" + std::to_string(d.reference);
        // ",l=" is written every time, while the storage field appears only when it differs from
        // plain average.
        text += ",l=" + std::to_string(d.lcd);
        const int storage = d.storage ? d.storage : kStorageAverage;
        if (storage != kStorageAverage) {
            text += ",m=";
            if (storage & kStorageAverage) text += 'a';
            if (storage & kStorageMinimum) text += 'm';
            if (storage & kStorageMaximum) text += 'M';
        }
    }
    // Mode v gets its expression even when it is empty.
    if (m == 'v') text += ",c=" + d.expression;
    return text;
}

std::optional<char> unsafeNameCharacter(std::string_view name) {
    for (char c : name)
        if (isControl(c) || c == ' ' || c == ';' || c == ',' || c == '=') return c;
    return std::nullopt;
}

std::optional<char> unsafeExpressionCharacter(std::string_view expression) {
    for (char c : expression)
        if (isControl(c) || c == ' ' || c == ';' || c == ',') return c;
    return std::nullopt;
}

std::string describeCharacter(char c) {
    if (c == ' ') return "blank";
    // Control characters use caret notation: tab (9) plus 64 gives "^I".
    if (static_cast<unsigned char>(c) < 32) return std::string("^") + static_cast<char>(c + 64);
    if (c == 127) return "^?";
    return std::string("'") + c + "'";
}

bool channelInUse(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    // Leading blanks are skipped; an empty or blank-only value, "-" and "z" are not in use.
    return i < value.size() && value[i] != '-' && value[i] != 'z';
}
