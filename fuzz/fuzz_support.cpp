/*
 * Gives each fuzz process one private scratch folder and a few file helpers around it. The folder
 * is made lazily on the first scratchFolder call, and it is removed with everything in it when the
 * process's statics are destroyed. scratchPath builds names inside that one folder. The write and
 * read helpers and emptyFolder let a target pass each input to code that only takes a path.
 */
#include "fuzz_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vorn::fuzz {

namespace {

std::string makeScratchFolder() {
    // Memory-backed when the system has it: the targets write a file per input.
    std::string base = "/dev/shm";
    // /dev/shm is used only when writable; otherwise TMPDIR when set and non-empty, else /tmp.
    if (::access(base.c_str(), W_OK) != 0) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && *tmp ? tmp : "/tmp";
    }
    std::string pattern = base + "/vorn_fuzz.XXXXXX";
    // mkdtemp rewrites the trailing X's in place, so the string's own buffer is passed and then
    // returned as the folder's name.
    if (!::mkdtemp(pattern.data())) {
        std::perror("fuzz: cannot make a scratch folder");
        std::abort();
    }
    return pattern;
}

struct ScratchFolder {
    std::string path = makeScratchFolder();
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal at exit from throwing out of the
        // destructor.
        fs::remove_all(path, ec);
    }
};

}  // namespace

const std::string& scratchFolder() {
    // A function-local static is built on the first call and destroyed at exit, which removes the
    // folder.
    static ScratchFolder folder;
    return folder.path;
}

std::string scratchPath(std::string_view name) { return scratchFolder() + "/" + std::string(name); }

void writeWholeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so an error while flushing on close is caught as well.
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void emptyFolder(const std::string& folder) {
    std::error_code ec;
    // Errors are swallowed; when the folder cannot be listed the loop simply does nothing.
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
}

}  // namespace vorn::fuzz
