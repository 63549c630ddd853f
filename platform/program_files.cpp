// Data file look-up beside the program or in the installed share folder; version and info words.
#include "platform/program_files.h"

#include <unistd.h>

#include <sys/stat.h>

#ifndef VORN_SUITE_VERSION
#define VORN_SUITE_VERSION "0"
#endif

std::string executableFolder()
{
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return ".";
    const std::string path(buffer.data(), static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::vector<std::string> dataFileCandidates(const std::string& programFolder, const std::string& name)
{
    std::string folder = programFolder.empty() ? std::string(".") : programFolder;
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string prefix = folder == "/" ? std::string() : folder;
    return {prefix + "/" + name, prefix + "/../share/vornlog/" + name};
}

std::string findDataFile(const std::string& programFolder, const std::string& name)
{
    const std::vector<std::string> candidates = dataFileCandidates(programFolder, name);
    for (const std::string& candidate : candidates) {
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return candidate;
    }
    return candidates.front();
}

const char* suiteVersion()
{
    return VORN_SUITE_VERSION;
}

int answerInfoOption(const std::vector<std::string>& args, const std::string& programName,
                     const std::string& help, std::FILE* out)
{
    if (args.size() < 2)
        return 0;
    if (args[1] == "--version") {
        std::fprintf(out, "%s %s\n", programName.c_str(), suiteVersion());
        return 1;
    }
    if (args[1] == "--help") {
        std::fputs(help.c_str(), out);
        if (!help.empty() && help.back() != '\n')
            std::fputc('\n', out);
        return 1;
    }
    return 0;
}
