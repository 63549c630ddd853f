/*
 * Splits paths into folder, file name and extension, looking for the extension only after the last
 * "/" or "\".
 */
#include "path_names.h"

namespace vorn::chipmake {

std::size_t extensionStart(std::string_view path) {
    std::size_t nameStart = path.find_last_of("/\\");
    nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
    std::size_t dot = path.rfind('.');
    // A dot inside a folder ("../x") lies before nameStart, and a leading dot (".hidden") equals
    // it; neither counts as an extension.
    if (dot == std::string_view::npos || dot <= nameStart) return std::string_view::npos;
    // Here dot > nameStart >= 0, so dot - 1 is a valid index; "a.." is refused by this check.
    if (path[dot - 1] == '.') return std::string_view::npos;
    return dot;
}

std::string stripExtension(std::string_view path) { return std::string(path.substr(0, extensionStart(path))); }

std::string_view extensionOf(std::string_view path) {
    std::size_t dot = extensionStart(path);
    return dot == std::string_view::npos ? std::string_view() : path.substr(dot);
}

std::string_view fileNameOf(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool isCSource(std::string_view path) { return extensionOf(path) == ".c"; }

}  // namespace vorn::chipmake
