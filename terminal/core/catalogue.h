// The message catalogue: every user-visible text of VornTerm by key, in English, French and German.
//
// A Catalogue holds the chosen language letter and the product name; msgText looks a key up in that
// language, falls back to English, gives "???" for an unknown key, and replaces the default product
// name "VornLog" with the product name in force. The result is a copy, so any thread may look up.
// Texts with placeholders ("Erase %s", "Error no reply (%d/%d)") are filled by msgFormat, which
// keeps a '%' of the product name from ever acting as a conversion.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Catalogue {
    char language = 'e';  // 'e', 'f' or 'd'; any other letter reads as English
    std::string productName = "VornLog";
};

// The text of key in the catalogue's language, with the product name substituted; "???" if unknown.
std::string msgText(const Catalogue& catalogue, std::string_view key);

// The stored text of key in one language ('e', 'f', 'd'; case-insensitive), without substitution.
std::optional<std::string_view> msgLookup(std::string_view key, char language);

// The text of key filled with the arguments of its placeholders (the stored text is the format;
// the product name goes in literally). "???" for an unknown key.
std::string msgFormat(const Catalogue& catalogue, const char* key, ...);

// Every key of the catalogue in table order (each has an English, a French and a German text).
std::vector<std::string_view> catalogueKeys();
