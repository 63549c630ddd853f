#include "glyphwin_texts.h"

#include "glyph_tables.h"

namespace glyph {
namespace {

const Language& language(int index) { return kLanguages[(index >= 0 && index < kLanguageCount) ? index : 0]; }

}  // namespace

std::string helpText(int languageIndex) {
    const Language& lang = language(languageIndex);
    const std::string shortName(lang.shortName);
    return "Programme pour convertir un fichier .bmp en fichier ." + std::string(lang.extension) +
           "\r\n"
           "(Image monochrome, hauteur multiple de 8)\r\n"
           "Le resultat peut etre integre dans un programme " +
           shortName +
           "\r\n"
           "On charge le programme " +
           shortName +
           " avec l'image dans la cible\r\n"
           "La fonction imageout() affiche l'image sur l'ecran graphique\r\n"
           "Cliquer sur Ouvrir pour ouvrir l'image .bmp\r\n";
}

std::string dialogTitle(int languageIndex) {
    return "BMP -> " + std::string(language(languageIndex).displayName) + "    508";
}

std::string outputName(const std::string& imageName, int languageIndex) {
    return imageName + "." + std::string(language(languageIndex).extension);
}

std::string compileHint(const std::string& bitmapFileName, const std::string& outputFileName) {
    return "Cliquer sur Compiler pour convertir l'image " + bitmapFileName + " en " + outputFileName + "\r\n";
}

ChosenFile splitChosenPath(const std::string& path) {
    ChosenFile chosen;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        chosen.fileName = path;
    } else {
        chosen.directory = path.substr(0, slash);
        chosen.fileName = path.substr(slash + 1);
        if (chosen.directory.empty()) chosen.directory = "/";
    }
    const std::size_t dot = chosen.fileName.rfind('.');
    chosen.imageName = dot == std::string::npos ? chosen.fileName : chosen.fileName.substr(0, dot);
    return chosen;
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

}  // namespace glyph
