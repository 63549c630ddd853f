// The running executable's folder (from /proc/self/exe), program names and the working folder on
// Linux; see program_files.h.
#include "platform/program_files.h"

#include <unistd.h>

#include <cstdlib>

#include <vector>

std::string executableFolder() {
    std::vector<char> buffer(4096);
    // readlink does not add a terminator and n is the length it wrote. One byte is held back from
    // the size, and a failure or empty result gives ".".
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return ".";
    const std::string path(buffer.data(), static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // A program directly under the root, such as "/prog", has its slash at 0 and gives "/".
    // "/usr/bin/VornData" gives "/usr/bin".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// On Linux the suite's programs carry no file name suffix.
std::string programFileName(const std::string& name) { return name; }

bool canRunProgram(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

std::string currentFolder() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer)) return buffer;
    return ".";
}

std::string userConfigBase() {
    // A variable that is set but empty counts as unset, so an empty XDG_CONFIG_HOME falls back to
    // $HOME/.config.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
    return {};
}
