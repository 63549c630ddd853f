// glyphwin: the dialog that converts a bitmap into C, assembler or Basic source.
#include "core/catalogue_language.h"
#include "glyph_dialog.h"
#include "glyphwin_texts.h"

#include <QApplication>

#include "platform/console.h"
#include "platform/program_files.h"

int main(int argc, char** argv) {
    useStartingConsole();  // Windows: --help and command-line messages reach the prompt
    const char* const help =
        "usage: glyphwin\n"
        "       glyphwin --help | --version\n"
        "The dialog that converts a bitmap (.bmp) into C, assembler or Basic source for the boards'\n"
        "graphic displays; glyphgen does the same on the command line.\n";
    if (answerInfoOption(std::vector<std::string>(argv, argv + argc), "glyphwin", help, stdout)) return 0;
    QApplication app(argc, argv);
    glyph::setDialogLanguage(chooseLanguage(""));  // the locale's language, else English
    auto* dialog = new glyph::GlyphDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return app.exec();
}
