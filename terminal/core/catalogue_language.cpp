// The language choice: setting, system locale, English.
#include "catalogue_language.h"

#include <cctype>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

char lowerChar(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

char languageFromSetting(std::string_view setting) {
    if (setting.empty()) return 0;
    const char c = lowerChar(setting[0]);
    return c == 'e' || c == 'f' || c == 'd' ? c : 0;
}

// Without any separator, find_first_of gives npos and the whole name is the language part. So "fr"
// gives 'f', while "fra", "C" and "POSIX" fail the length check and give 0.
char languageFromLocale(std::string_view locale) {
    // The language is the part before '_', '-', '.' or '@'.
    const std::size_t end = locale.find_first_of("_-.@");
    const std::string_view language = locale.substr(0, end);
    if (language.size() != 2) return 0;
    const std::string code{lowerChar(language[0]), lowerChar(language[1])};
    if (code == "en") return 'e';
    if (code == "fr") return 'f';
    if (code == "de") return 'd';
    return 0;
}

std::string systemLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
#ifdef _WIN32
    wchar_t wide[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(wide, LOCALE_NAME_MAX_LENGTH) > 0) {
        std::string narrow;
        // Each non-ASCII character becomes '?', which is enough because only the two leading
        // letters are matched afterwards.
        for (const wchar_t* p = wide; *p; ++p) narrow += static_cast<char>(*p < 128 ? *p : '?');
        return narrow;
    }
#endif
    return {};
}

// The setting wins over the locale, and a locale naming no catalogue language falls through to
// English.
char chooseLanguage(std::string_view setting) {
    if (const char c = languageFromSetting(setting)) return c;
    if (const char c = languageFromLocale(systemLocaleName())) return c;
    return 'e';
}
