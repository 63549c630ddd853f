// Data file look-up beside the program or in the installed share folder; version and info words.
#include "platform/program_files.h"

#include <filesystem>

#ifndef VORN_SUITE_VERSION
#define VORN_SUITE_VERSION "0"
#endif

std::vector<std::string> dataFileCandidates(const std::string& programFolder, const std::string& name) {
    // An empty folder means the current one. One trailing '/' is dropped, so "/usr/bin/" gives
    // "/usr/bin/name" and "/usr/bin/../share/vornlog/name". For "/" itself the prefix becomes
    // empty, which gives "/name" rather than "//name".
    std::string folder = programFolder.empty() ? std::string(".") : programFolder;
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string prefix = folder == "/" ? std::string() : folder;
    return {prefix + "/" + name, prefix + "/../share/vornlog/" + name};
}

std::string findDataFile(const std::string& programFolder, const std::string& name) {
    const std::vector<std::string> candidates = dataFileCandidates(programFolder, name);
    for (const std::string& candidate : candidates) {
        std::error_code error;
        // The names are UTF-8; a char8_t path keeps them so on Windows too.
        const std::u8string utf8(candidate.begin(), candidate.end());
        // The error_code overload does not throw, so an unreadable path counts as absent. A folder
        // with the file's name is skipped.
        if (std::filesystem::is_regular_file(std::filesystem::path(utf8), error)) return candidate;
    }
    return candidates.front();
}

const char* suiteVersion() { return VORN_SUITE_VERSION; }

int answerInfoOption(const std::vector<std::string>& args, const std::string& programName, const std::string& help,
                     std::FILE* out) {
    // Only args[1] is looked at: "--help" as a later word, or "-version", falls through to 0 and
    // the program goes on normally.
    if (args.size() < 2) return 0;
    if (args[1] == "--version") {
        std::fprintf(out, "%s %s\n", programName.c_str(), suiteVersion());
        return 1;
    }
    if (args[1] == "--help") {
        std::fputs(help.c_str(), out);
        // A newline is added only when the help text does not end in one, so text given either way
        // ends the same.
        if (!help.empty() && help.back() != '\n') std::fputc('\n', out);
        return 1;
    }
    return 0;
}
