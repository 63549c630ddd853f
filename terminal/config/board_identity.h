// The board's identity: the line a board prints about itself ("VornLog S v1404"), its model letter
// and firmware version. The parameter table applies an accepted identity (it resets the table);
// this module only tests and forms identity lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr int kProgramVersion = 1404;
inline constexpr std::size_t kTargetTextMax = 199;

struct BoardIdentity {
    std::string targetText;                 // the whole identity line, at most 199 characters
    char modelLetter = 'S';                 // 'E', 'F', 'S', or '2' for a board that reports no letter
    int firmwareVersion = kProgramVersion;  // 400 .. 2999
};

// The identity a line states, or nothing when it is no identity line: a word of 1 to 20 letters
// and digits, one blank, an optional model letter and blank, 'v' and a version from 400 to 2999
// (leading digits; what follows them is ignored).
std::optional<BoardIdentity> parseBoardIdentity(std::string_view line);

// The built-in identity text of a model, "%s E v%d" of the product name and the program version.
std::string builtInIdentityText(std::string_view productName, char modelLetter, int version = kProgramVersion);
