// VornData's texts: every text the viewer shows or prints is a catalogue key ("Vd...") of the
// suite's catalogue, in the language chosen at start (setting, system locale, English) or from
// the Language menu. The language is one process-wide letter, so the loader's worker thread and
// the command line speak the language the window speaks; texts already shown keep theirs until
// the window sets them again.
#pragma once

#include <string>

#include "core/catalogue.h"

namespace vorn::viewer {

// 'e', 'f' or 'd'; any other letter reads as English.
void setTextLanguage(char language);
char textLanguage();

// The catalogue in the current language (the default product name: the viewer renames none).
Catalogue viewerCatalogue();

// The text of key in the current language; "???" for an unknown key.
std::string vdText(const char* key);

// The text of key filled with its placeholders' arguments.
template <class... Args> std::string vdFormat(const char* key, Args... args) {
    return msgFormat(viewerCatalogue(), key, args...);
}

}  // namespace vorn::viewer
