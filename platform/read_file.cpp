// Reading a file through a POSIX descriptor; see read_file.h.
#include "platform/read_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// O_CLOEXEC keeps the descriptor out of programs this process starts.
int openForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

bool descriptorIsFile(int fd) {
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

std::int64_t descriptorSize(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool seekDescriptor(int fd, std::int64_t offset) {
    // A negative offset or descriptor fails before lseek is called. The value is passed through
    // off_t.
    return fd >= 0 && offset >= 0 && ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::int64_t readDescriptor(int fd, void* buffer, std::size_t size) {
    // Only EINTR is retried. A short read is returned as it is, so callers loop for more
    // themselves.
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

void closeDescriptor(int fd) {
    // A negative descriptor, such as the -1 from a failed openForReading, is ignored.
    if (fd >= 0) ::close(fd);
}
