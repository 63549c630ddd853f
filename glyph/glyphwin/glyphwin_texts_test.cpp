/*
 * Checks the language-dependent texts and the path split against fixed strings. The French wording
 * expected from helpText and compileHint relies on the dialog language being 'f' when the tests
 * start. Each path case also checks that joinPath rebuilds the original path from the split parts.
 */
#include "glyphwin_texts.h"

#include <gtest/gtest.h>

namespace glyph {
namespace {

TEST(GlyphwinTexts, HelpTitleAndOutputNameFollowTheLanguage) {
    // Index 2 is the assembler entry, so its ".asm" extension and its short name appear inside the
    // help lines.
    EXPECT_EQ(helpText(2), "Programme pour convertir un fichier .bmp en fichier .asm\r\n"
                           "(Image monochrome, hauteur multiple de 8)\r\n"
                           "Le resultat peut etre integre dans un programme Assembler\r\n"
                           "On charge le programme Assembler avec l'image dans la cible\r\n"
                           "La fonction imageout() affiche l'image sur l'ecran graphique\r\n"
                           "Cliquer sur Ouvrir pour ouvrir l'image .bmp\r\n");
    EXPECT_EQ(dialogTitle(0), "BMP -> C    508");
    EXPECT_EQ(dialogTitle(3), "BMP -> Basic11    508");
    EXPECT_EQ(outputName("logo", 0), "logo.c");
    EXPECT_EQ(outputName("logo", 2), "logo.asm");
    EXPECT_EQ(outputName("logo", 3), "logo.bas");
    // compileHint takes no language index; its wording follows the dialog language, which is
    // French here.
    EXPECT_EQ(compileHint("logo.bmp", "logo.c"), "Cliquer sur Compiler pour convertir l'image logo.bmp en logo.c\r\n");
}

TEST(GlyphwinTexts, ChosenPathSplitsAtTheLastSlashAndDot) {
    const struct {
        std::string path, directory, fileName, imageName;
    } cases[] = {
        {"/home/u/pics/logo.small.bmp", "/home/u/pics", "logo.small.bmp", "logo.small"},
        {"/logo.bmp", "/", "logo.bmp", "logo"},
        {"logo", "", "logo", "logo"},
        {"/a.b/noext", "/a.b", "noext", "noext"},
    };
    for (const auto& c : cases) {
        const ChosenFile chosen = splitChosenPath(c.path);
        EXPECT_EQ(chosen.directory, c.directory) << c.path;
        EXPECT_EQ(chosen.fileName, c.fileName) << c.path;
        EXPECT_EQ(chosen.imageName, c.imageName) << c.path;
        // The round trip holds for "/logo.bmp" only because the directory became "/", and for
        // "logo" only because an empty directory returns the name alone.
        EXPECT_EQ(joinPath(chosen.directory, chosen.fileName), c.path) << c.path;
    }
}

}  // namespace
}  // namespace glyph
