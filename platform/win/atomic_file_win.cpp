// Whole-file writes through a temporary file on Windows; see atomic_file.h. The temporary file is
// put in place with ReplaceFileW when the target exists (it keeps the target's attributes and
// access rights) and with MoveFileExW otherwise.
#include "platform/atomic_file.h"

#include "platform/win/win_text.h"

#include <atomic>
#include <cerrno>
#include <windows.h>

namespace {

bool writeAll(HANDLE file, std::string_view data) {
    while (!data.empty()) {
        DWORD done = 0;
        const DWORD n = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 20));
        if (!::WriteFile(file, data.data(), n, &done, nullptr) || done == 0) return false;
        data.remove_prefix(done);
    }
    return true;
}

}  // namespace

AtomicWriteResult writeFileAtomically(const std::string& path, std::string_view contents) {
    static std::atomic<unsigned> serial{0};
    AtomicWriteResult result;
    const std::wstring target = widen(path);
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD code = 0;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = target + L".tmp" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(serial++);
        file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        code = ::GetLastError();
        if (file == INVALID_HANDLE_VALUE && code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        result.error = errnoFromWin(code);
        result.createFailed = true;
        return result;
    }
    bool ok = writeAll(file, contents) && ::FlushFileBuffers(file);
    code = ok ? 0 : ::GetLastError();
    if (!::CloseHandle(file) && ok) {
        ok = false;
        code = ::GetLastError();
    }
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (ok && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ok = false;  // a folder of that name is never replaced by the file
        code = ERROR_DIRECTORY;
    }
    if (ok) {
        const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
        ok = exists ? ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                     nullptr) != 0
                    : false;
        if (!ok)
            ok = ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (!ok) code = ::GetLastError();
    }
    if (!ok) {
        ::DeleteFileW(temp.c_str());
        result.error = code ? errnoFromWin(code) : EIO;
        return result;
    }
    result.ok = true;
    return result;
}
