// Whole-file writes through a temporary file; see atomic_file.h.
#include "platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A writer destroyed without a commit closes and deletes its temporary file, which leaves the
// target path as it was.
AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temp_.c_str());
}

// Drops any temporary file and returns a result that carries error. Afterwards fd_ is -1, so a
// later write or commit reports EBADF.
AtomicWriteResult AtomicFileWriter::fail(int error) {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
        fd_ = -1;
    }
    AtomicWriteResult result;
    result.error = error;
    return result;
}

AtomicWriteResult AtomicFileWriter::open(const std::string& path) {
    // The counter is shared by every writer, so two opens in one process never try the same
    // temporary name.
    static std::atomic<unsigned> serial{0};
    // Opening again abandons the earlier temporary file first.
    if (fd_ >= 0) fail(0);
    path_ = path;
    // With O_EXCL an existing name fails with EEXIST and the serial moves on to the next name. Up
    // to 100 names such as "out.png.tmp1234_7" are tried, and any other error stops the loop at
    // once.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    AtomicWriteResult result;
    if (fd_ < 0) {
        result.error = errno;
        result.createFailed = true;
        return result;
    }
    struct stat old {};
    // An existing regular target lends its permission bits to the temporary file, so the
    // replacement keeps its mode. Otherwise the file keeps 0666 less the umask.
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd_, old.st_mode & 07777);
    result.ok = true;
    return result;
}

AtomicWriteResult AtomicFileWriter::write(std::string_view data) {
    if (fd_ < 0) return fail(EBADF);
    // Loops because write may take only part of the data; EINTR retries the remaining data.
    while (!data.empty()) {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    AtomicWriteResult result;
    result.ok = true;
    return result;
}

AtomicWriteResult AtomicFileWriter::commit() {
    if (fd_ < 0) return fail(EBADF);
    // fsync runs before rename, so the new contents are on disk before the name points at them.
    if (::fsync(fd_) != 0) return fail(errno);
    const int fd = fd_;
    // fd_ is cleared first so that fail does not close the descriptor again. If close or rename
    // fails, the temporary file is unlinked right here.
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp_.c_str());
        return fail(error);
    }
    AtomicWriteResult result;
    result.ok = true;
    return result;
}
