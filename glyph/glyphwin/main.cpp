// glyphwin: the dialog that converts a bitmap into C, assembler or Basic source.
#include "glyph_dialog.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto* dialog = new glyph::GlyphDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return app.exec();
}
