/*
 * Linear searches of the fixed language and mode tables by name; the first match wins and no match
 * returns -1.
 */
#include "glyph_tables.h"

namespace glyph {

int findLanguage(std::string_view displayName) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (kLanguages[i].displayName == displayName) return i;
    return -1;
}

int findMode(std::string_view name) {
    for (int i = 0; i < kModeCount; ++i)
        if (kModes[i].name == name) return i;
    return -1;
}

}  // namespace glyph
