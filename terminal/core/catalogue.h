// The message catalogue: every user-visible text of VornTerm by key, in English, French and German.
//
// A Catalogue holds the chosen language letter and the product name; msgText looks a key up in that
// language, falls back to English, gives "???" for an unknown key, and replaces the default product
// name "VornLog" with the product name in force. The result is a copy, so any thread may look up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct Catalogue {
    char language = 'e';                // 'e', 'f' or 'd'; any other letter reads as English
    std::string productName = "VornLog";
};

// The text of key in the catalogue's language, with the product name substituted; "???" if unknown.
std::string msgText(const Catalogue& catalogue, std::string_view key);

// The stored text of key in one language ('e', 'f', 'd'; case-insensitive), without substitution.
std::optional<std::string_view> msgLookup(std::string_view key, char language);
