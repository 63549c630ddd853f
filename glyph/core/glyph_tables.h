// The fixed lists the converters offer: target languages (the image format
// list) and LCD modes. Both front-ends show these names and keep an index
// into them; the source writer reads the flags and the language key.
#pragma once

#include <string_view>

namespace glyph {

struct Language {
    std::string_view displayName;
    std::string_view shortName;
    std::string_view extension;
    char key;  // 'c', 'a' or 'b'
};

struct LcdMode {
    std::string_view name;
    bool colour;
    bool font;
};

inline constexpr Language kLanguages[] = {
    {"C", "C", "c", 'c'},
    {"C", "C", "c", 'c'},
    {"Assembler pour AVR", "Assembler", "asm", 'a'},
    {"Basic11", "Basic11", "bas", 'b'},
};
inline constexpr int kLanguageCount = sizeof kLanguages / sizeof kLanguages[0];

inline constexpr LcdMode kModes[] = {
    {"LCD 320x240 horz", false, false},
    {"LCD 320x240 horz font", false, true},
    {"LCD 320x240 color", true, false},
};
inline constexpr int kModeCount = sizeof kModes / sizeof kModes[0];

inline constexpr int kModeHorz = 0;
inline constexpr int kModeFont = 1;
inline constexpr int kModeColour = 2;

// Index of the first entry with that name; -1 when none has it.
int findLanguage(std::string_view displayName);
int findMode(std::string_view name);

}  // namespace glyph
