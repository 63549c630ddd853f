// The converter's state shared by both front-ends: the picture read last,
// and the chosen language and LCD mode (indexes into glyph_tables.h).
#pragma once

#include "bitmap_image.h"
#include "glyph_tables.h"

namespace glyph {

struct GlyphState {
    BitmapImage image;
    int language = 0;
    int mode = kModeHorz;
    // The assembler language in GNU syntax (".byte"/".word", for avr-as)
    // instead of ".db"/".dw"; only glyphgen offers it.
    bool gnuAssembler = false;
};

}  // namespace glyph
