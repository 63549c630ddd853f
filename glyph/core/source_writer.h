// Writes the picture of a GlyphState as source text: C arrays, AVR assembler
// lines (".db" bytes and ".dw" words, or ".byte"/".word" in GNU syntax) or
// Basic11 "fcb" lines, holding monochrome bytes, 4-bit palette indexes or
// RGB565 words; in font mode the strip is re-spaced first and the xpos table
// follows, in the same language for the assemblers. renderSource builds the text; writeSource puts it into a
// file (written beside it and renamed into place) or onto the standard output.
#pragma once

#include "glyph_state.h"

#include <string>

namespace glyph {

// 1 (monochrome bytes), 4 (four palette indexes per word) or 16 (RGB565).
int pixelCode(const GlyphState& state);

// Builds the source of state's picture under the identifier name into text.
// Returns an empty string on success, else the error text (text is then
// left empty). writtenWidth, when given, receives the width of the picture
// written: a re-laid-out font may be wider than the source.
std::string renderSource(const GlyphState& state, const std::string& name, std::string& text,
                         int* writtenWidth = nullptr);

// Renders and writes to outputPath, or to the standard output when it is
// empty. Returns an empty string on success, else the error text; nothing
// is written when rendering fails.
std::string writeSource(const GlyphState& state, const std::string& outputPath, const std::string& name);

}  // namespace glyph
