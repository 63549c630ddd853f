// chipmake's command line: compiler-style words sorted into the option list that goes to
// every avr-gcc run, the source list (inputs and libraries), the C sources, the output name,
// the processor and the mode counters.
#pragma once

#include <string>
#include <vector>

namespace vorn::chipmake {

struct CommandLine {
    std::vector<std::string> options;    // to every avr-gcc run
    std::vector<std::string> sources;    // input files and "-l" libraries, in order
    std::vector<std::string> cSources;   // the sources with the extension ".c"
    std::string outputName;              // first input, or the argument of "-o"
    std::string processor = "atmega32";  // as typed: the usage report shows it so
    int compile = 0;                     // "-c" or "-S"
    int assemble = 0;                    // "-c"
    int verbose = 0;                     // number of "-v"
    std::string error;                   // a word that could not be read (e.g. "-o" without a name)
};

// `args` are the words after the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The "-mmcu=" option for avr-gcc: its processor names are lower case only, while the
// processor table (and so the command line) ignores case.
std::string mmcuOption(const CommandLine& cl);

}  // namespace vorn::chipmake
