// Reading a file through a C runtime descriptor on Windows (binary mode, not inherited, 64-bit
// offsets, UTF-16 name); see read_file.h.
#include "platform/read_file.h"

#include "platform/win/win_text.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>

int openForReading(const std::string& path) {
    return ::_wopen(widen(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool descriptorIsFile(int fd) {
    struct _stat64 st {};
    return fd >= 0 && ::_fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

std::int64_t descriptorSize(int fd) {
    struct _stat64 st {};
    if (fd < 0 || ::_fstat64(fd, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool seekDescriptor(int fd, std::int64_t offset) {
    return fd >= 0 && offset >= 0 && ::_lseeki64(fd, offset, SEEK_SET) >= 0;
}

std::int64_t readDescriptor(int fd, void* buffer, std::size_t size) {
    return ::_read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

void closeDescriptor(int fd) {
    if (fd >= 0) ::_close(fd);
}
