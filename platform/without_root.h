// For tests of what a user without rights sees: root may open any device node, so a test that runs
// as root (as CI does) makes its attempt in a child process that has given up root first.
#pragma once

#include <functional>
#include <optional>
#include <string>

// Runs work and returns its text: in this process when it does not run as root, else in a forked
// child that became user and group 65534 (nobody). nullopt when root could not be given up.
// On Windows (win/without_root_win.cpp) work runs in this process: there is no root there, and an
// administrator opens a port under the same rules as any user.
std::optional<std::string> runWithoutRoot(const std::function<std::string()>& work);
