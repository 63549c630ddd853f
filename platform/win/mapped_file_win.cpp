// A file mapped with a Windows file mapping view (UTF-16 name); see mapped_file.h. The view
// stays valid after the file and mapping handles are closed.
#include "platform/mapped_file.h"

#include "platform/win/win_text.h"

#include <windows.h>

#include <cstring>

namespace {

// Must run straight after the failing call, before another call changes the last error.
std::string failure(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errnoFromWin(::GetLastError()));
}

}  // namespace

bool mapFileReadOnly(const std::string& path, FileView& view, std::string& error) {
    // The view is cleared first, so any failure leaves an empty view.
    view = {};
    HANDLE file = ::CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = failure("open", path);
        return false;
    }
    LARGE_INTEGER size{};
    // Anything that is not a disk file, such as a pipe or a device, is refused.
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size)) {
        error = "open " + path + ": not a regular file";
        ::CloseHandle(file);
        return false;
    }
    // An empty file is not mapped: the call succeeds with a null address and size 0.
    if (size.QuadPart > 0) {
        HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        const void* address = mapping ? ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
        if (!address) error = failure("map", path);
        // The mapping handle can be closed at once: the view keeps the mapping alive until
        // `unmapFile`.
        if (mapping) ::CloseHandle(mapping);
        if (!address) {
            ::CloseHandle(file);
            return false;
        }
        view.address = address;
        view.size = static_cast<std::size_t>(size.QuadPart);
    }
    ::CloseHandle(file);
    return true;
}

void unmapFile(FileView& view) {
    if (view.address) ::UnmapViewOfFile(view.address);
    view = {};
}
