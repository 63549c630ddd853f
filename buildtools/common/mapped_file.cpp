/*
 * Maps a whole regular file read-only into memory, and streams output into a temporary file that
 * is renamed over the target. A StreamingFileWriter is used in the order open, any number of write
 * calls, then commit. Until commit is called its destructor closes and deletes the temporary file,
 * so an abandoned write leaves the target as it was. Both classes report failures as a message in
 * the caller's error string.
 */
#include "mapped_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::buildtools {

MappedFile::~MappedFile() {
    // address_ is only set by a successful mapping; an empty file is never mapped.
    if (address_) ::munmap(address_, size_);
}

bool MappedFile::open(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st{};
    // Directories, devices and pipes are refused; only a regular file gets mapped.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "open " + path + ": not a regular file";
        ::close(fd);
        return false;
    }
    if (st.st_size > 0) {
        // MAP_POPULATE reads the pages in at once instead of on first access; with MAP_PRIVATE and
        // PROT_READ nothing is ever written back.
        void* a = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (a == MAP_FAILED) {
            error = "map " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        address_ = a;
        size_ = static_cast<std::size_t>(st.st_size);
    }
    ::close(fd);
    return true;
}

StreamingFileWriter::~StreamingFileWriter() {
    // fd_ is still open only when commit was never called, so the unfinished temporary file is
    // deleted and the target left alone.
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

bool StreamingFileWriter::open(const std::string& path, std::string& error) {
    static std::atomic<unsigned> counter{0};
    path_ = path;
    temp_ = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error = "create " + temp_ + ": " + std::strerror(errno);
        return false;
    }
    struct stat old{};
    // Only an existing regular file passes on its permission bits.
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd_, old.st_mode & 07777);
    return true;
}

// On success the buffer is emptied so the caller can refill it; on failure it keeps its contents.
bool StreamingFileWriter::write(std::string& buffer, std::string& error) {
    std::string_view rest = buffer;
    while (!rest.empty()) {
        ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "write " + path_ + ": " + std::strerror(errno);
            return false;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    buffer.clear();
    return true;
}

bool StreamingFileWriter::commit(std::string& error) {
    // fd_ is cleared before closing, so the destructor never closes or deletes again, whatever the
    // outcome.
    int fd = fd_;
    fd_ = -1;
    // rename is skipped when close fails; the message uses the errno of whichever call failed.
    if (::close(fd) != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        error = "write " + path_ + ": " + std::strerror(errno);
        ::unlink(temp_.c_str());
        return false;
    }
    return true;
}

}  // namespace vorn::buildtools
