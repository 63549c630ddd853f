// This process's environment as the suite reads it: "NAME=value" entries in UTF-8 (from environ
// on Linux, from the UTF-16 block on Windows), the base a child program's environment is made
// from. Defined beside ChildProcess (child_process.cpp, win/child_process_win.cpp).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> environmentEntries();
