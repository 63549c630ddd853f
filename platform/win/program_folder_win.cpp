// The running executable's folder on Windows (GetModuleFileNameW), as UTF-8 with '/' separators
// so that the names joined to it look alike on both systems; see program_files.h.
#include "platform/program_files.h"

#include "platform/win/win_text.h"

#include <windows.h>

std::string executableFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return ".";
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    std::string path = narrow(buffer);
    for (char& c : path)
        if (c == '\\') c = '/';
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash);
}
