// chipmake's run: reads the command line, then either compiles (avr-gcc -S on the C sources
// with the line-stab fix-up, then -c on each assembler file with the listing clean-up) or
// links (avr-gcc to "<name>.elf" and "<name>.mp", the image processing, the usage report).
// avr-gcc is started from an argument vector with PATH set to the tool folder alone.
#pragma once

#include <string>
#include <vector>

namespace vorn::chipmake {

struct DriverSettings {
    std::string toolRoot;                  // holds bin/ (assembler, linker) and lib/ (C library)
    std::string compiler;                  // path of avr-gcc
    std::vector<std::string> environment;  // inherited "NAME=value" entries
};

// Defaults: the tool root and compiler chipmake was built with, overridden by the environment
// variables VORN_AVR_ROOT and VORN_AVR_GCC when they are set. `environment` holds "NAME=value"
// entries (platform/environment.h).
DriverSettings defaultSettings(std::vector<std::string> environment);

// `argv` includes the program path. Messages go to the standard output, which avr-gcc shares.
// Returns the exit status.
int runChipmake(const std::vector<std::string>& argv, const DriverSettings& settings);

}  // namespace vorn::chipmake
