// Phone book file location and creation; see phone_book.h.
#include "online/phone_book.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "online/phone_text.h"
#include "platform/atomic_file.h"
#include "platform/program_files.h"

namespace fs = std::filesystem;

// Returns the folder part of an executable path with backslashes turned into slashes:
// "C:\\tools\\vorn.exe" gives "C:/tools". With no separator, a drive prefix is kept ("C:vorn.exe"
// gives "C:"), and otherwise the result is ".".
std::string programFolderOf(const std::string& executablePath) {
    std::string folder = executablePath;
    std::size_t cut = folder.find_last_of("/\\");
    if (cut == std::string::npos) {
        std::size_t colon = folder.find(':');
        folder = colon == std::string::npos ? "." : folder.substr(0, colon + 1);
    } else {
        folder = folder.substr(0, cut);
    }
    for (char& c : folder)
        if (c == '\\') c = '/';
    return folder;
}

// An empty base gives an empty string, which the phone book functions below treat as no
// configuration folder.
std::string userConfigFolder(const std::string& programName) {
    const std::string base = userConfigBase();
    if (base.empty()) return {};
    return base + "/" + programName;
}

static std::string inFolder(const std::string& folder, const char* name) { return folder + "/" + name; }

// The program folder's copy wins if it exists or if there is no configuration folder. Otherwise
// the configuration path is returned even when that file does not exist. Errors from exists count
// as false.
std::string phoneBookPath(const std::string& programFolder, const std::string& configFolder) {
    std::string inProgram = inFolder(programFolder, kPhoneBookFileName);
    std::error_code ec;
    if (configFolder.empty() || fs::exists(inProgram, ec)) return inProgram;
    return inFolder(configFolder, kPhoneBookFileName);
}

// An existing file is used first, from the program folder, then from the configuration folder.
// Only after that is a new one created: in the program folder first, then in the configuration
// folder after creating its directories. A failure there shows up as the write's error. On total
// failure, error gets "path: reason; path: reason" and an empty path is returned.
std::string phoneBookEnsure(const std::string& programFolder, const std::string& configFolder, std::string* error) {
    std::error_code ec;
    std::string inProgram = inFolder(programFolder, kPhoneBookFileName);
    if (fs::exists(inProgram, ec)) return inProgram;
    std::string inConfig = configFolder.empty() ? std::string() : inFolder(configFolder, kPhoneBookFileName);
    if (!inConfig.empty() && fs::exists(inConfig, ec)) return inConfig;
    AtomicWriteResult written = writeFileAtomically(inProgram, kPhoneBookHeader);
    if (written.ok) return inProgram;
    std::string errors = inProgram + ": " + std::strerror(written.error);
    if (!inConfig.empty()) {
        fs::create_directories(configFolder, ec);
        written = writeFileAtomically(inConfig, kPhoneBookHeader);
        if (written.ok) return inConfig;
        errors += "; " + inConfig + ": " + std::strerror(written.error);
    }
    if (error) *error = errors;
    return {};
}

// A file that cannot be opened reads as empty, just like an empty file.
std::string phoneBookRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
