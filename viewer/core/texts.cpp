/*
 * Keeps the language letter in one atomic shared by every thread. Each lookup builds a new
 * catalogue carrying the letter read at that moment.
 */
#include "texts.h"

#include <atomic>

namespace vorn::viewer {
namespace {

std::atomic<char> currentLanguage{'e'};

}  // namespace

void setTextLanguage(char language) { currentLanguage.store(language); }

char textLanguage() { return currentLanguage.load(); }

Catalogue viewerCatalogue() {
    Catalogue c;
    c.language = currentLanguage.load();
    return c;
}

std::string vdText(const char* key) { return msgText(viewerCatalogue(), key); }

}  // namespace vorn::viewer
