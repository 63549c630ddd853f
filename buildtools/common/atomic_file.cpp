/*
 * Writes a whole file by creating a uniquely named temporary file beside the target, filling it
 * and renaming it over the target, and reads a whole file back into a string. The write keeps the
 * permission bits of a file it replaces. After any failure past creation it deletes the temporary
 * file and reports the errno of the first step that failed.
 */
#include "atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::buildtools {

namespace {

// Loops because write may take only part of the data; EINTR retries the same bytes, and any other
// error returns false and leaves errno for the caller.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& error,
                         bool* couldNotCreate) {
    if (couldNotCreate) *couldNotCreate = false;
    static std::atomic<unsigned> counter{0};
    // The process id plus a per-process counter keeps names apart across processes and across
    // calls in one process, e.g. image.bin.tmp812_0 then image.bin.tmp812_1.
    std::string temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    // O_EXCL makes creation fail instead of reusing a file that already has this name.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "create " + temp + ": " + std::strerror(errno);
        if (couldNotCreate) *couldNotCreate = true;
        return false;
    }
    // A file that is replaced keeps its permissions (an executable image stays executable).
    struct stat old{};
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    bool ok = writeAll(fd, contents);
    // Saved now because close and rename overwrite errno; a close error only replaces it when
    // writing had succeeded.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = "write " + path + ": " + std::strerror(savedErrno);
    }
    return ok;
}

bool readWholeFile(const std::string& path, std::string& contents, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "open " + path + ": " + std::strerror(errno);
        return false;
    }
    contents.clear();
    struct stat st{};
    // The size only presizes the string; the loop still reads until read returns 0.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) contents.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "read " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        contents.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace vorn::buildtools
