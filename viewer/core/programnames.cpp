/*
 * Turns the executable path and data-file paths into the names the viewer uses: the program name
 * taken from the executable's base name, quote stripping, the bare file and directory parts of a
 * path, the settings key, the window title and the manual's search paths. Each is a standalone
 * string function; deriveProgramNames and settingsName build on bareFileName and directoryOf.
 */
#include "programnames.h"

#include <cctype>

#include "platform/program_files.h"

namespace vorn::viewer {

// The ProgramNames defaults stay when the base name (cut at its first dot) is shorter than 3 or
// longer than 19 characters, or starts with "vorn" in any case. For example, "Viewer.exe" gives
// "Viewer" and "viewer", while "VornData.exe" keeps the defaults.
ProgramNames deriveProgramNames(const std::string& executablePath) {
    ProgramNames n;
    std::string base = bareFileName(executablePath);
    std::size_t dot = base.find('.');
    if (dot != std::string::npos) base.erase(dot);
    if (base.size() < 3 || base.size() > 19) return n;
    std::string lower;
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char c : base) lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.compare(0, 4, "vorn") == 0) return n;
    n.name = base;
    n.lowerName = lower;
    return n;
}

std::string stripQuotes(const std::string& path) {
    if (path.empty() || path[0] != '"') return path;
    std::size_t end = path.find('"', 1);
    // With no closing quote, everything after the opening quote is kept; any text after the
    // closing quote is dropped.
    return path.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

std::string bareFileName(const std::string& path) {
    // ':' counts as a separator, so "C:log.adc" gives "log.adc".
    std::size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string directoryOf(const std::string& path) {
    std::size_t cut = path.find_last_of("/\\");
    if (cut != std::string::npos) {
        if (cut == 0) return path.substr(0, 1);                    // the root
        if (path[cut - 1] == ':') return path.substr(0, cut + 1);  // "C:\"
        return path.substr(0, cut);
    }
    // With no slash at all, a drive prefix such as "C:" is the directory, and a plain name gives
    // "".
    std::size_t colon = path.find(':');
    return colon == std::string::npos ? "" : path.substr(0, colon + 1);
}

std::string settingsName(const std::string& path, const std::string& dataDirectory) {
    std::string dir = directoryOf(path);
    std::string data = dataDirectory;
    while (data.size() > 1 && (data.back() == '/' || data.back() == '\\')) data.pop_back();
    // Trailing separators are trimmed from the data directory, keeping a lone "/", so "D:/data/"
    // matches directoryOf("D:/data/x") = "D:/data". The comparison is exact and case-sensitive.
    return dir == data ? bareFileName(path) : path;
}

std::string windowTitle(const ProgramNames& names, const std::string& settings) {
    return names.name + " " + std::to_string(kViewerVersion) + " " + settings;
}

std::vector<std::string> manualCandidates(const std::string& dir) {
    const std::string file = "vornlog.pdf";
    std::vector<std::string> candidates{dir + "/" + file, dir + "/help/" + file, dir + "/doc/" + file,
                                        dir + "/../ins_e/" + file};
    // Only the last path that dataFileCandidates returns is added, after the four folders relative
    // to dir.
    candidates.push_back(dataFileCandidates(dir, file).back());  // an installed program's share folder
    return candidates;
}

}  // namespace vorn::viewer
