// A detached program on Windows; see detached_program.h.
#include "platform/detached_program.h"

#include "platform/win/win_text.h"

#include <cerrno>
#include <windows.h>

// Returns 0 or an errno value. The program is first started outside any job of this process, so
// closing that job does not end it.
int startDetachedProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return EINVAL;
    std::wstring commandLine;
    for (const auto& a : argv) {
        if (!commandLine.empty()) commandLine += L' ';
        commandLine += quoteArgument(widen(a));
    }
    // The program path is given with backslashes as the application name, so no search is made for
    // it.
    std::wstring program = widen(argv[0]);
    for (wchar_t& c : program)
        if (c == L'/') c = L'\\';
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // If leaving the job is refused, the second call starts the program inside the job.
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_UNICODE_ENVIRONMENT | CREATE_BREAKAWAY_FROM_JOB, nullptr, nullptr, &si, &pi) &&
        !::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                          nullptr, nullptr, &si, &pi))
        return errnoFromWin(::GetLastError());
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return 0;
}
