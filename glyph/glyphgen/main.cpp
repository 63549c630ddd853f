// glyphgen: converts bitmaps named on the command line into C source or a
// "grfw" command list on the standard output.
#include "glyphgen_run.h"
#include "platform/program_files.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--version")
        return answerInfoOption({argv[0], argv[1]}, "glyphgen", "", stdout) ? 0 : 1;
    const std::vector<std::string> args(argv + 1, argv + argc);
    return glyph::runGlyphgen(args, stdout, stderr);
}
