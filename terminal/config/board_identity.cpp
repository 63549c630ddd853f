/*
 * Recognises the line a board prints about itself and forms lines of the same shape from a product
 * name, model letter and version. parseBoardIdentity walks the line once with one position index
 * and returns nothing at the first character out of place, so a refused line yields no partial
 * identity. builtInIdentityText writes the shape the parser accepts.
 */
#include "config/board_identity.h"

#include <charconv>

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<BoardIdentity> parseBoardIdentity(std::string_view line) {
    std::size_t pos = 0;
    while (pos < line.size() && (isAsciiLetter(line[pos]) || isAsciiDigit(line[pos]))) ++pos;
    if (pos < 1 || pos > 20) return std::nullopt;
    if (pos >= line.size() || line[pos] != ' ') return std::nullopt;
    ++pos;
    if (pos >= line.size() || !isAsciiLetter(line[pos])) return std::nullopt;

    BoardIdentity identity;
    // A 'v' straight after the blank means the board reported no model letter, so "VornLog v612"
    // gives model '2' and the digits start right after the 'v'.
    if (line[pos] == 'v') {
        identity.modelLetter = '2';
        ++pos;
    } else {
        identity.modelLetter = line[pos];
        if (pos + 2 >= line.size() || line[pos + 1] != ' ' || line[pos + 2] != 'v') return std::nullopt;
        pos += 3;
    }
    std::size_t end = pos;
    while (end < line.size() && isAsciiDigit(line[end])) ++end;
    int version = 0;
    auto [ptr, ec] = std::from_chars(line.data() + pos, line.data() + end, version);
    (void)ptr;
    // from_chars reports result_out_of_range on an over-long digit run such as "v99999999999999",
    // so that line is refused instead of wrapping; end == pos refuses a bare "v".
    if (end == pos || ec != std::errc() || version < 400 || version >= 3000) return std::nullopt;

    identity.firmwareVersion = version;
    identity.targetText = std::string(line.substr(0, kTargetTextMax));
    return identity;
}

std::string builtInIdentityText(std::string_view productName, char modelLetter, int version) {
    std::string text(productName);
    text += ' ';
    text += modelLetter;
    text += " v";
    text += std::to_string(version);
    return text;
}
