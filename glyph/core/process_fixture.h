// Test helper: runs a program from an argument vector (posix_spawn, on Windows ChildProcess; no
// shell) in a given folder, with its standard output and error output sent
// to files, and returns its exit status.
#pragma once

#include <string>
#include <vector>

namespace glyph::testing {

// Returns the exit status, or -1 when the program could not be run or died
// from a signal.
int runProcess(const std::vector<std::string>& argv, const std::string& workDir, const std::string& stdoutPath,
               const std::string& stderrPath);

}  // namespace glyph::testing
