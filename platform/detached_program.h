// A program started to run on by itself, as VornTerm opens the data viewer on an uploaded file:
// from an argument vector (no shell), in the current folder, not waited for and not ended with
// the program that started it. On Linux posix_spawn, with a detached thread that reaps the child
// when it ends; on Windows CreateProcessW (win/detached_program_win.cpp).
#pragma once

#include <string>
#include <vector>

// argv[0] is the program's path. 0 when it was started, else the errno value of the failure
// (ENOENT or EACCES when the program is missing or may not be run).
int startDetachedProgram(const std::vector<std::string>& argv);
