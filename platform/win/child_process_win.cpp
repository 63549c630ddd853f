// Child process with pipes on Windows (CreateProcessW inside a job object); see child_process.h.
#include "platform/child_process.h"
#include "platform/environment.h"

#include "platform/win/win_text.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <windows.h>

namespace {

// Converts the opaque `void*` handles that the members store into Win32 `HANDLE`s.
HANDLE h(void* p) { return static_cast<HANDLE>(p); }

// Treats both null and `INVALID_HANDLE_VALUE` as nothing to close, and always leaves `p` null, so
// a second call on the same member does nothing.
void closeHandle(void*& p) {
    if (p && p != INVALID_HANDLE_VALUE) ::CloseHandle(h(p));
    p = nullptr;
}

// The environment block: this process's environment (unless whole) with extra entries added or
// replacing those of the same name (names compare without case, as Windows does).
std::wstring environmentBlock(const ChildProcess::Options& options) {
    // Entries are kept whole ("NAME=value") so they can be copied back into the block unchanged.
    std::vector<std::wstring> entries;
    if (!options.wholeEnvironment) {
        wchar_t* env = ::GetEnvironmentStringsW();
        // The block is a run of zero-terminated strings ended by an empty one, so the loop stops
        // at the first empty entry.
        for (const wchar_t* e = env; e && *e; e += std::wcslen(e) + 1) entries.emplace_back(e);
        if (env) ::FreeEnvironmentStringsW(env);
    }
    auto nameOf = [](const std::wstring& entry) {
        // A leading '=' belongs to the name (the per-drive folders "=C:=C:\...").
        const std::size_t eq = entry.find(L'=', 1);
        std::wstring name = entry.substr(0, eq);
        // Names are upper-cased only for comparison; the entry keeps its own spelling.
        for (auto& c : name) c = static_cast<wchar_t>(::towupper(c));
        return name;
    };
    for (const auto& extra : options.extraEnv) {
        const std::wstring wide = widen(extra);
        const std::wstring name = nameOf(wide);
        // Any entry with the same name is dropped first, so "Path=x" replaces an inherited
        // "PATH=..." instead of adding a second entry.
        std::erase_if(entries, [&](const std::wstring& e) { return nameOf(e) == name; });
        entries.push_back(wide);
    }
    std::wstring block;
    for (const auto& e : entries) {
        block += e;
        block += L'\0';
    }
    // This extra zero ends the list after the last entry's own terminator.
    block += L'\0';
    // With no entries the block would be a single zero, so a second one is added to give the two
    // zeros an empty block needs.
    if (entries.empty()) block += L'\0';
    return block;
}

bool makePipe(HANDLE& parentEnd, HANDLE& childEnd, bool childReads) {
    // The pipe is created with both ends inheritable, and the parent's end is then switched off.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    parentEnd = childReads ? writeEnd : readEnd;
    childEnd = childReads ? readEnd : writeEnd;
    ::SetHandleInformation(parentEnd, HANDLE_FLAG_INHERIT, 0);
    return true;
}

}  // namespace

// Entries come back as UTF-8 through `narrow`. The hidden per-drive entries are left out, unlike
// `environmentBlock`, which passes them on to children.
std::vector<std::string> environmentEntries() {
    std::vector<std::string> entries;
    wchar_t* env = ::GetEnvironmentStringsW();
    for (const wchar_t* e = env; e && *e; e += std::wcslen(e) + 1)
        if (*e != L'=') entries.push_back(narrow(e));  // not the per-drive folders "=C:=C:\..."
    if (env) ::FreeEnvironmentStringsW(env);
    return entries;
}

// Windows exit codes are returned unchanged, so 1000 stays 1000 and is not cut to one byte.
int decodeWaitStatus(int status) {
    return status;  // Windows exit codes need no decoding
}

// Returns null and sets `*error` to an errno value on failure; `error` may be null.
std::unique_ptr<ChildProcess> ChildProcess::start(const Options& options, int* error) {
    auto setError = [&](int e) {
        if (error) *error = e;
    };
    if (options.argv.empty()) {
        setError(EINVAL);
        return nullptr;
    }
    HANDLE outParent = nullptr, outChild = nullptr, errParent = nullptr, errChild = nullptr;
    HANDLE inParent = nullptr, inChild = nullptr;
    auto closeAll = [&] {
        for (HANDLE* p : {&outParent, &outChild, &errParent, &errChild, &inParent, &inChild})
            if (*p && *p != INVALID_HANDLE_VALUE) {
                ::CloseHandle(*p);
                *p = nullptr;
            }
    };
    // With `mergeStderr` no stderr pipe is made: `errParent` stays null and the child writes
    // stderr into the stdout pipe.
    bool piped = makePipe(outParent, outChild, false) && (options.mergeStderr || makePipe(errParent, errChild, false));
    if (piped && options.stdinPipe) piped = makePipe(inParent, inChild, true);
    // Without a stdin pipe, the child's stdin is an inheritable handle to NUL, so any read in the
    // child sees end of input at once.
    if (piped && !options.stdinPipe) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        inChild = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                nullptr);
        piped = inChild != INVALID_HANDLE_VALUE;
    }
    // A failed pipe or NUL open reports the last Win32 error as errno and releases every handle
    // made so far.
    if (!piped) {
        setError(errnoFromWin(::GetLastError()));
        closeAll();
        return nullptr;
    }

    // Each argument is quoted on its own and joined with single spaces, so the child's parser
    // rebuilds the same argv.
    std::wstring commandLine;
    for (const auto& a : options.argv) {
        if (!commandLine.empty()) commandLine += L' ';
        commandLine += quoteArgument(widen(a));
    }
    std::wstring environment = environmentBlock(options);
    const std::wstring workDir = widen(options.workDir);

    // Only the three standard handles are inherited.
    HANDLE inherited[3] = {inChild, outChild, options.mergeStderr ? outChild : errChild};
    // The first call, with a null list, only reports the buffer size that the attribute list
    // needs.
    SIZE_T attrSize = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &attrSize);
    std::vector<unsigned char> attrBuffer(attrSize);
    auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrBuffer.data());
    ::InitializeProcThreadAttributeList(attrs, 1, 0, &attrSize);
    ::UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                sizeof(HANDLE) * (options.mergeStderr ? 2 : 3), nullptr, nullptr);

    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = inChild;
    si.StartupInfo.hStdOutput = outChild;
    si.StartupInfo.hStdError = options.mergeStderr ? outChild : errChild;
    si.lpAttributeList = attrs;
    PROCESS_INFORMATION pi{};
    // The child starts suspended, so it is placed in the job before it can start any programs of
    // its own.
    const BOOL created = ::CreateProcessW(
        nullptr, commandLine.data(), nullptr, nullptr, TRUE,
        CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
        environment.data(), workDir.empty() ? nullptr : workDir.c_str(), &si.StartupInfo, &pi);
    // The error is saved before `DeleteProcThreadAttributeList`, which may overwrite the last
    // error.
    const DWORD createError = ::GetLastError();
    ::DeleteProcThreadAttributeList(attrs);
    if (!created) {
        setError(errnoFromWin(createError));
        closeAll();
        return nullptr;
    }
    std::unique_ptr<ChildProcess> child(new ChildProcess);
    // The job ends with the last handle to it: a parent that dies takes the build with it.
    child->job_ = ::CreateJobObjectW(nullptr, nullptr);
    // If no job can be made, the child still runs; `killGroup` and the destructor then end only
    // the process itself.
    if (child->job_) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        ::SetInformationJobObject(h(child->job_), JobObjectExtendedLimitInformation, &limits, sizeof limits);
        // If the process cannot join the job, the job handle is closed and cleared, with the same
        // fallback as having no job.
        if (!::AssignProcessToJobObject(h(child->job_), pi.hProcess)) closeHandle(child->job_);
    }
    ::ResumeThread(pi.hThread);
    ::CloseHandle(pi.hThread);
    child->process_ = pi.hProcess;
    // Both `pid_` and the `process_` handle are kept; `process_` is what every wait and exit-code
    // read uses.
    child->pid_ = static_cast<pid_t>(pi.dwProcessId);
    // Only `killGroup` consults this: with it set and a job present, the whole job is ended.
    child->groupLeader_ = options.newProcessGroup;
    child->outPipe_ = outParent;
    child->errPipe_ = errParent;
    child->inPipe_ = inParent;
    // Clearing the parent ends hands them to the child object, so `closeAll` closes only the
    // parent's copies of the child ends. Once those are closed, reads see a broken pipe when the
    // child exits.
    outParent = errParent = inParent = nullptr;
    closeAll();
    return child;
}

// A child still running at destruction is ended with exit code 128 + SIGKILL and waited for
// without limit before the handles are closed.
ChildProcess::~ChildProcess() {
    if (!ended_ && process_ && running()) {
        // The whole job is ended first, taking any helpers with it; `TerminateProcess` also covers
        // the case with no job.
        if (job_) ::TerminateJobObject(h(job_), 128 + SIGKILL);
        ::TerminateProcess(h(process_), 128 + SIGKILL);
        wait(-1);
    }
    closeHandle(outPipe_);
    closeHandle(errPipe_);
    closeHandle(inPipe_);
    closeHandle(process_);
    closeHandle(job_);
}

// Anonymous pipes cannot be waited on: what is waiting is looked at with PeekNamedPipe, in short
// steps until the time-out.
int ChildProcess::readHandle(void*& pipe, std::string& out, int timeoutMs, std::size_t maxBytes) {
    // After a broken pipe the handle is closed and null, so every later read returns -1 at once.
    if (!pipe) return -1;
    // A negative time-out counts as 0: there is one look, then 0 if nothing is waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    DWORD available = 0;
    for (;;) {
        if (!::PeekNamedPipe(h(pipe), nullptr, 0, nullptr, &available, nullptr)) {
            closeHandle(pipe);  // broken pipe: the writer has ended
            return -1;
        }
        if (available > 0) break;
        if (std::chrono::steady_clock::now() >= deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::size_t taken = 0;
    // The limit is checked before each read, so the total can pass `maxBytes` by at most one
    // buffer. For example, with `maxBytes` 8192 and 8000 taken, one more read of up to 4096 bytes
    // gives at most 12096.
    while (taken < maxBytes && available > 0) {
        char buf[4096];
        DWORD got = 0;
        // Reading no more than `PeekNamedPipe` reported keeps `ReadFile` from blocking on the
        // pipe.
        if (!::ReadFile(h(pipe), buf, std::min<DWORD>(available, sizeof buf), &got, nullptr) || got == 0) break;
        out.append(buf, got);
        taken += got;
        if (!::PeekNamedPipe(h(pipe), nullptr, 0, nullptr, &available, nullptr)) break;
    }
    // The result is 1 whenever data was waiting, even if a later read or peek failed after some
    // bytes were appended.
    return 1;
}

int ChildProcess::readStdout(std::string& out, int timeoutMs, std::size_t maxBytes) {
    // Bytes that `readLine` buffered but did not return come out first, in order, before the pipe
    // is read again.
    if (!lineBuffer_.empty()) {
        out += lineBuffer_;
        lineBuffer_.clear();
        return 1;
    }
    return readHandle(outPipe_, out, timeoutMs, maxBytes);
}

int ChildProcess::readStderr(std::string& out, int timeoutMs, std::size_t maxBytes) {
    return readHandle(errPipe_, out, timeoutMs, maxBytes);
}

// The line is returned without its '\n' and without a '\r' before it; a final line with no newline
// stays in `lineBuffer_` for `readStdout`.
bool ChildProcess::readLine(std::string& line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto nl = lineBuffer_.find('\n');
        if (nl != std::string::npos) {
            line = lineBuffer_.substr(0, nl);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lineBuffer_.erase(0, nl + 1);
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // The time left is rechecked on each pass, so several partial reads together never wait
        // past the deadline.
        if (left <= 0) return false;
        // Returns false once the pipe is closed; text already gathered stays buffered.
        if (readHandle(outPipe_, lineBuffer_, static_cast<int>(left), SIZE_MAX) < 0) return false;
    }
}

int ChildProcess::writeStdin(std::string_view bytes) {
    // Returns 0 when there is no stdin pipe, or after `closeStdin`.
    if (!inPipe_) return 0;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // Writes go out in pieces of at most 65536 bytes so each length fits a `DWORD`; a failure
    // part-way returns 0 after some bytes may have gone out.
    while (left > 0) {
        DWORD done = 0;
        if (!::WriteFile(h(inPipe_), p, static_cast<DWORD>(std::min<std::size_t>(left, 65536)), &done, nullptr) ||
            done == 0)
            return 0;
        p += done;
        left -= done;
    }
    return 1;
}

void ChildProcess::closeStdin() { closeHandle(inPipe_); }

void ChildProcess::endWith(int status, int signal) {
    ended_ = true;
    exitStatus_ = status;
    signal_ = signal;
}

// Once an exit is seen, the status is stored through `endWith`, and every later call answers from
// `ended_` without asking Windows.
bool ChildProcess::running() {
    if (ended_) return false;
    if (::WaitForSingleObject(h(process_), 0) != WAIT_OBJECT_0) return true;
    DWORD code = 255;
    if (!::GetExitCodeProcess(h(process_), &code)) code = 255;  // never report a status that was not read as success
    // A program we ended keeps the signal it was ended with.
    endWith(static_cast<int>(code), signal_ != 0 && static_cast<int>(code) == 128 + signal_ ? signal_ : 0);
    return false;
}

// The wait's own result is ignored; `running` then checks with a zero time-out and records the
// status. A negative time-out waits without limit.
bool ChildProcess::wait(int timeoutMs) {
    if (ended_) return true;
    ::WaitForSingleObject(h(process_), timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    return !running();
}

// Only records the signal and asks for termination; the status is read later by `running` or
// `wait`.
void ChildProcess::kill(int signal) {
    if (ended_ || !process_) return;
    signal_ = signal;
    ::TerminateProcess(h(process_), static_cast<UINT>(128 + signal));
}

// The signal is recorded only when the process is still running, so an ended child keeps the
// status it really had.
void ChildProcess::killGroup(int signal) {
    if (ended_ || !process_ || !running()) return;
    signal_ = signal;
    // The job holds the program and everything it started; without one, the program alone.
    if (groupLeader_ && job_) ::TerminateJobObject(h(job_), static_cast<UINT>(128 + signal));
    else
        ::TerminateProcess(h(process_), static_cast<UINT>(128 + signal));
}
