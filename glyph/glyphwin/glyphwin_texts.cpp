/*
 * Builds glyphwin's dialog strings and file names from the language table and the message
 * catalogue. The dialog language is one atomic letter, and each text call copies it into a fresh
 * Catalogue, so a letter set with setDialogLanguage shows in the next text asked for. Language
 * indexes outside the table fall back to entry 0. Path splitting looks only at '/' and '.'.
 */
#include "glyphwin_texts.h"

#include <atomic>

#include "core/catalogue.h"
#include "glyph_tables.h"

namespace glyph {
namespace {

// Out-of-range indexes read entry 0, so both language(-1) and language(kLanguageCount) give
// kLanguages[0] and never read past the table.
const Language& language(int index) { return kLanguages[(index >= 0 && index < kLanguageCount) ? index : 0]; }

std::atomic<char> currentLanguage{'e'};

Catalogue catalogue() {
    Catalogue c;
    c.language = currentLanguage.load();
    return c;
}

}  // namespace

void setDialogLanguage(char language) { currentLanguage.store(language); }

char dialogLanguage() { return currentLanguage.load(); }

std::string dialogText(const char* key) { return msgText(catalogue(), key); }

std::string helpText(int languageIndex) {
    const Language& lang = language(languageIndex);
    const std::string shortName(lang.shortName);
    // The GwHelp format takes three arguments: the extension, then the short name twice.
    return msgFormat(catalogue(), "GwHelp", std::string(lang.extension).c_str(), shortName.c_str(), shortName.c_str());
}

std::string dialogTitle(int languageIndex) {
    return "BMP -> " + std::string(language(languageIndex).displayName) + "    508";
}

std::string outputName(const std::string& imageName, int languageIndex) {
    return imageName + "." + std::string(language(languageIndex).extension);
}

std::string compileHint(const std::string& bitmapFileName, const std::string& outputFileName) {
    return msgFormat(catalogue(), "GwHint", bitmapFileName.c_str(), outputFileName.c_str());
}

ChosenFile splitChosenPath(const std::string& path) {
    ChosenFile chosen;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        chosen.fileName = path;
    } else {
        chosen.directory = path.substr(0, slash);
        chosen.fileName = path.substr(slash + 1);
        // The path "/logo.bmp" leaves an empty directory, which becomes "/" so that joinPath can
        // rebuild "/logo.bmp".
        if (chosen.directory.empty()) chosen.directory = "/";
    }
    // The dot is searched for in the file name only, so "/a.b/noext" gives imageName "noext" and
    // "logo.small.bmp" gives "logo.small".
    const std::size_t dot = chosen.fileName.rfind('.');
    chosen.imageName = dot == std::string::npos ? chosen.fileName : chosen.fileName.substr(0, dot);
    return chosen;
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    // Avoids a double slash when the directory is "/": joinPath("/", "logo.bmp") gives
    // "/logo.bmp".
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

}  // namespace glyph
