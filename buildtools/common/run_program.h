// Test support for the build tools: runs a program from an argument vector in a given folder
// and collects what it prints on its standard output and error.
#pragma once

#include <string>
#include <vector>

namespace vorn::buildtools {

struct ProgramRun {
    int status = -1;     // exit code, 128 + signal when killed, -1 when it could not start
    std::string output;  // standard output and error, interleaved
};

ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& folder = {},
                      const std::vector<std::string>& extraEnvironment = {});

}  // namespace vorn::buildtools
