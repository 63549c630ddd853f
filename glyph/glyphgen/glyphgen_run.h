// glyphgen's command line: options ("-f" font, "-c" colour, "-cl" colour
// command list, "-v" verbose, "-asm"/"-gas" assembler output) followed by
// image names, each read from "<name>.bmp". Without "-cl" every picture is
// written as source (C, or AVR assembler in the dialog's syntax or in GNU
// syntax), in C font mode followed by the fonts[] table; with "-cl" the
// pictures become a "grfw" command list. "--help" alone prints the usage.
// Errors go to err as one line and end the run with status 1.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace glyph {

extern const char* const kGlyphgenUsage;

// args excludes the program name. Returns the exit status (0 or 1).
int runGlyphgen(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// The character as a C character literal's contents ("A", "\\'", "\\\\", "\\001").
std::string cCharLiteral(char c);

}  // namespace glyph
