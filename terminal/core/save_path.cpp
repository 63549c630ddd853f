// Proposed names and final paths of the save dialogs.
#include "core/save_path.h"

#include <filesystem>
#include <system_error>

namespace {

// Only '/' separates folders, so a path without one is all file name.
std::string_view fileNameOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// With an error_code, a failed check counts as not existing instead of throwing.
bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

std::string folderOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return {};
    // Keeping the slash at position 0 gives "/" for "/site.txt" rather than an empty folder.
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

std::string joinPath(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string path(folder);
    // A folder that already ends in '/' does not get a second one.
    if (path.back() != '/') path += '/';
    return path + std::string(name);
}

std::string freeFileName(std::string_view folder, std::string_view name) {
    const std::string first = joinPath(folder, name);
    if (!exists(first)) return first;
    const auto dot = name.find_last_of('.');
    // A dot at position 0 marks a hidden name, so ".cfg" is all stem. "calib_a2.txt" splits into
    // "calib_a2" and ".txt", and "plan" has no extension.
    const std::string_view stem = dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string_view extension = stem.size() == name.size() ? std::string_view() : name.substr(dot);
    // n runs from 2 to 1000, which gives 999 numbered candidates.
    for (int n = 2; n <= 1000; ++n) {
        const std::string candidate =
            joinPath(folder, std::string(stem) + "_" + std::to_string(n) + std::string(extension));
        if (!exists(candidate)) return candidate;
    }
    // When every candidate is taken, the taken name itself comes back, and the save dialog's
    // replace question decides.
    return first;
}

std::string withDefaultExtension(std::string_view path, std::string_view extension) {
    const std::string_view name = fileNameOf(path);
    // Searching from index 1 ignores a leading dot: ".hidden" becomes ".hidden.txt" while
    // "site.cfg" is kept. A one-character name always gets the extension.
    if (name.size() > 1 && name.find('.', 1) != std::string_view::npos) return std::string(path);
    return std::string(path) + std::string(extension);
}
