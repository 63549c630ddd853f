// glyphgen: converts bitmaps named on the command line into C source or a
// "grfw" command list on the standard output.
#include "glyphgen_run.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return glyph::runGlyphgen(args, stdout, stderr);
}
