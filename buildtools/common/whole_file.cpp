// Whole-file reads; see whole_file.h.
#include "whole_file.h"

#include "platform/read_file.h"

#include <cerrno>
#include <cstring>

namespace vorn::buildtools {

// Opens the file, presizes the string when the descriptor size is positive, then appends 64 KiB
// reads until a read returns 0.
bool readWholeFile(const std::string& path, std::string& contents, std::string& error) {
    const int fd = openForReading(path);
    if (fd < 0) {
        error = "open " + path + ": " + std::strerror(errno);
        return false;
    }
    contents.clear();
    const std::int64_t size = descriptorSize(fd);
    if (size > 0) contents.reserve(static_cast<size_t>(size));
    char buf[65536];
    for (;;) {
        const std::int64_t n = readDescriptor(fd, buf, sizeof buf);
        // A negative read fails with errno in the message; the descriptor is closed on this path
        // and on success alike.
        if (n < 0) {
            error = "read " + path + ": " + std::strerror(errno);
            closeDescriptor(fd);
            return false;
        }
        if (n == 0) break;
        contents.append(buf, static_cast<size_t>(n));
    }
    closeDescriptor(fd);
    return true;
}

}  // namespace vorn::buildtools
