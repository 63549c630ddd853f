// chipmake: the avr-gcc driver used by the boards' make files.
#include "driver.h"
#include "platform/environment.h"
#include "platform/program_files.h"

#include <cstdio>

namespace {

const char* const kChipmakeHelp =
    "usage: chipmake [-mmcu=PROCESSOR] [-c | -S] [-o NAME] [-v] [avr-gcc options] file... [-lLIB]\n"
    "       chipmake --help | --version\n"
    "Compiles and links AVR sources with avr-gcc, then writes NAME.dbg and NAME_vw.dbg for the\n"
    "board's debugger and an Intel-hex image, and reports flash and RAM use.\n"
    "  -mmcu=PROCESSOR  the processor (default atmega32)\n"
    "  -c, -S           compile only (object files, assembler)\n"
    "  -o NAME          the output name (default: the first input)\n"
    "  -v               show the avr-gcc command lines; twice: avr-gcc's own -v\n"
    "Other options go to every avr-gcc run.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    // Alone, these two words are chipmake's own; with sources they go to avr-gcc as before.
    if (argc == 2 && answerInfoOption(args, "chipmake", kChipmakeHelp, stdout)) return 0;
    return vorn::chipmake::runChipmake(args, vorn::chipmake::defaultSettings(environmentEntries()));
}
