// glyphwin's texts and the file names it derives, kept free of Qt so they can
// be checked without a window: the help text, the dialog title, the output
// name and its hint, and how a chosen bitmap path splits into the directory,
// the file name and the image name. The texts are catalogue keys ("Gw...") in
// English, French and German; the dialog's language is one process-wide letter
// (chosen at start from the locale, changed from the dialog's language button).
#pragma once

#include <string>

namespace glyph {

// 'e', 'f' or 'd' (any other letter reads as English).
void setDialogLanguage(char language);
char dialogLanguage();

// The text of a "Gw..." key in the dialog's language.
std::string dialogText(const char* key);

// Help text for the language at languageIndex (lines end in "\r\n").
std::string helpText(int languageIndex);

// "BMP -> <display name>    508".
std::string dialogTitle(int languageIndex);

// "<image name>.<extension>".
std::string outputName(const std::string& imageName, int languageIndex);

// "Click Compile to convert the image <bmp> into <output>\r\n" (in French:
// "Cliquer sur Compiler pour convertir l'image <bmp> en <output>\r\n").
std::string compileHint(const std::string& bitmapFileName, const std::string& outputFileName);

struct ChosenFile {
    std::string directory;  // up to the last '/', without it
    std::string fileName;   // after the last '/'
    std::string imageName;  // file name up to its last '.'
};

ChosenFile splitChosenPath(const std::string& path);

// directory + '/' + name; name alone when the directory is empty.
std::string joinPath(const std::string& directory, const std::string& name);

}  // namespace glyph
