// A file mapped with mmap; see mapped_file.h.
#include "platform/mapped_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool mapFileReadOnly(const std::string& path, FileView& view, std::string& error) {
    // The view is cleared first, so after any failure the caller holds an empty view that
    // unmapFile accepts.
    view = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Folders, devices and pipes are refused here with the same message as a failed fstat, and the
    // descriptor is closed on this path too.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "open " + path + ": not a regular file";
        ::close(fd);
        return false;
    }
    // An empty file is not mapped, because mmap rejects a length of zero. It succeeds with address
    // nullptr and size 0. MAP_POPULATE reads the pages in at once.
    if (st.st_size > 0) {
        void* a = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (a == MAP_FAILED) {
            error = "map " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        view.address = a;
        view.size = static_cast<std::size_t>(st.st_size);
    }
    ::close(fd);
    return true;
}

void unmapFile(FileView& view) {
    if (view.address) ::munmap(const_cast<void*>(view.address), view.size);
    view = {};
}
