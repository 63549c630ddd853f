// glyphwin: the dialog that converts a bitmap into C, assembler or Basic source.
#include "glyph_dialog.h"

#include <QApplication>

#include "platform/program_files.h"

int main(int argc, char** argv) {
    const char* const help =
        "usage: glyphwin\n"
        "       glyphwin --help | --version\n"
        "The dialog that converts a bitmap (.bmp) into C, assembler or Basic source for the boards'\n"
        "graphic displays; glyphgen does the same on the command line.\n";
    if (answerInfoOption(std::vector<std::string>(argv, argv + argc), "glyphwin", help, stdout)) return 0;
    QApplication app(argc, argv);
    auto* dialog = new glyph::GlyphDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return app.exec();
}
