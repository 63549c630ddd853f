// Whole-file writes through a temporary file on Windows; see atomic_file.h. The temporary file is
// a C runtime descriptor opened exclusively beside the target; it is put in place with ReplaceFileW
// when the target exists (it keeps the target's attributes and access rights) and with MoveFileExW
// otherwise.
#include "platform/atomic_file.h"

#include "platform/win/win_text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

// Puts the finished temporary file in place of the target: 0, or the system's error code.
DWORD placeOverTarget(const std::wstring& temp, const std::wstring& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_DIRECTORY;  // a folder of that name is never replaced by the file
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return 0;
    if (::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD code = ::GetLastError();
    return code ? code : ERROR_GEN_FAILURE;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ < 0) return;
    ::_close(fd_);
    ::DeleteFileW(widen(temp_).c_str());
}

AtomicWriteResult AtomicFileWriter::fail(int error) {
    if (fd_ >= 0) {
        ::_close(fd_);
        ::DeleteFileW(widen(temp_).c_str());
        fd_ = -1;
    }
    AtomicWriteResult result;
    result.error = error;
    return result;
}

AtomicWriteResult AtomicFileWriter::open(const std::string& path) {
    static std::atomic<unsigned> serial{0};
    if (fd_ >= 0) fail(0);
    path_ = path;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = path + ".tmp" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(serial++);
        fd_ = ::_wopen(widen(temp_).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    AtomicWriteResult result;
    if (fd_ < 0) {
        result.error = errno;
        result.createFailed = true;
        return result;
    }
    result.ok = true;
    return result;
}

AtomicWriteResult AtomicFileWriter::write(std::string_view data) {
    if (fd_ < 0) return fail(EBADF);
    while (!data.empty()) {
        const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(data.size(), 1u << 20));
        const int n = ::_write(fd_, data.data(), piece);
        if (n <= 0) return fail(n < 0 ? errno : EIO);
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    AtomicWriteResult result;
    result.ok = true;
    return result;
}

AtomicWriteResult AtomicFileWriter::commit() {
    if (fd_ < 0) return fail(EBADF);
    if (::_commit(fd_) != 0) return fail(errno);
    const int fd = fd_;
    fd_ = -1;
    const std::wstring temp = widen(temp_);
    if (::_close(fd) != 0) {
        const int error = errno;
        ::DeleteFileW(temp.c_str());
        return fail(error);
    }
    if (const DWORD code = placeOverTarget(temp, widen(path_))) {
        ::DeleteFileW(temp.c_str());
        return fail(errnoFromWin(code));
    }
    AtomicWriteResult result;
    result.ok = true;
    return result;
}
