// Which of the catalogue's languages a program speaks: the user's setting when it names one of
// them, else the language of the system's locale when it is one of them, else English.
//
// languageFromSetting and languageFromLocale read one source each and give 0 when it names no
// catalogue language; chooseLanguage chains them with the system's locale (systemLocaleName).
// VornData, glyphwin and the VornData command line all choose through chooseLanguage.
#pragma once

#include <string>
#include <string_view>

// 'e', 'f' or 'd' from a settings text ("e", "F", "de", "francais"...), its first letter; 0 otherwise.
char languageFromSetting(std::string_view setting);

// 'e', 'f' or 'd' from a locale name ("fr_FR.UTF-8", "de-CH", "en_US", "C.UTF-8"); 0 otherwise.
// "C" and "POSIX" name no language.
char languageFromLocale(std::string_view locale);

// The system's locale name for messages: LC_ALL, else LC_MESSAGES, else LANG (the first one set
// and not empty); on Windows the user's locale when none of them is set. Empty when none.
std::string systemLocaleName();

// The setting's language, else the system locale's, else 'e'.
char chooseLanguage(std::string_view setting);
