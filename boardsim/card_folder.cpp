/*
 * Maps the card store operations onto files in one folder on the PC. Every operation that takes a
 * name first rejects names failing isSafeCardName, so only plain entries of the folder are
 * touched. Reads refuse symbolic links, non-regular files and files over kMaxCardFile, writes go
 * through writeFileAtomically, and listing skips anything that is not a regular file.
 */
#include "card_folder.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::boardsim {

std::optional<std::string> FolderCard::readFile(const std::string& name) {
    if (!isSafeCardName(name)) return std::nullopt;
    std::string path = folder_ + "/" + name;
    // O_NOFOLLOW makes the open fail when the name itself is a symbolic link.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // fstat on the open descriptor checks the very file that is then read, not whatever the path
    // names later.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxCardFile) {
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    data.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        // A read cut short by a signal is retried; an error or end of file ends the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A file that shrank while being read comes back with only the bytes actually read.
    data.resize(done);
    return data;
}

bool FolderCard::writeFile(const std::string& name, std::string_view data) {
    if (!isSafeCardName(name)) return false;
    return writeFileAtomically(folder_ + "/" + name, data).ok;
}

bool FolderCard::removeFile(const std::string& name) {
    if (!isSafeCardName(name)) return false;
    return ::unlink((folder_ + "/" + name).c_str()) == 0;
}

std::vector<std::pair<std::string, std::size_t>> FolderCard::listFiles() {
    std::vector<std::pair<std::string, std::size_t>> list;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return list;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (!isSafeCardName(name)) continue;
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW makes links report as links, so they fail S_ISREG and are left out.
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        list.emplace_back(name, static_cast<std::size_t>(st.st_size));
    }
    ::closedir(dir);
    // Sorted by name, so the listing order does not depend on the directory's order.
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace vorn::boardsim
