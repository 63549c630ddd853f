// The running executable's folder on Windows (GetModuleFileNameW) and the working folder, as UTF-8
// with '/' separators so that the names joined to them look alike on both systems; see
// program_files.h.
#include "platform/program_files.h"

#include "platform/win/win_text.h"

#include <cstdlib>
#include <windows.h>

namespace {

// Every backslash becomes '/', so each folder this file returns uses the same separator as on
// other systems.
std::string withSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

}  // namespace

std::string executableFolder() {
    // The buffer starts at MAX_PATH wide characters and doubles whenever the returned length fills
    // it, because a full buffer means the name was cut short; for example 260 becomes 520, then
    // 1040.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A failed lookup falls back to ".", the working folder.
        if (n == 0) return ".";
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    const std::string path = withSlashes(narrow(buffer));
    // The folder is everything before the last '/', so "C:/Tools/VornLog.exe" gives "C:/Tools"; a
    // name with no '/' gives ".".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash);
}

std::string programFileName(const std::string& name) { return name + ".exe"; }

bool canRunProgram(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
    // Any path that exists and is not a folder counts as runnable; its content is not checked.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string currentFolder() {
    // Asked with no buffer, the call returns the length needed including the terminating null; the
    // second call returns the length without it, so a result of size or more means the folder
    // changed in between.
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return ".";
    std::wstring buffer(size, L'\0');
    const DWORD n = ::GetCurrentDirectoryW(size, buffer.data());
    if (n == 0 || n >= size) return ".";
    buffer.resize(n);
    return withSlashes(narrow(buffer));
}

std::string userConfigBase() {
    const wchar_t* appData = ::_wgetenv(L"APPDATA");
    // An unset or empty APPDATA gives an empty string, not ".".
    if (!appData || !*appData) return {};
    return withSlashes(narrow(appData));
}
