// A child program started from an argument vector (posix_spawn, never a shell) with pipes on its
// standard output and error (and optionally its input).
//
// The caller reads the output as it comes (readStdout/readStderr with a time-out, or readLine),
// waits for the end and reads the exit status. The status is decoded so that a failure is never
// mistaken for success: death by a signal gives 128 + the signal number (a POSIX exit code has
// 8 bits, so a code of 256 or more cannot arrive as 0 from the child itself).
// Destroying a ChildProcess that still runs kills it (SIGKILL; its whole group when it leads one)
// and reaps it. The pipes are non-blocking: a read with a time-out of 0 takes what is waiting and
// never blocks, so a GUI timer may poll them.
//
// On Windows (platform/win/child_process_win.cpp) the program is started with CreateProcessW from a
// command line quoted so that each argument arrives unsplit, inside a job object: kill and
// killGroup end the program and everything it started (killGroup the whole job, as a build's
// compiler passes must end with it), with exit code 128 + the signal number given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#ifdef _WIN32
// Windows has no SIGKILL; the number is only carried into the exit status of a killed program.
#include <csignal>
#ifndef SIGKILL
#define SIGKILL 9
#endif
#endif

class ChildProcess {
public:
    struct Options {
        std::vector<std::string> argv;      // argv[0] is the program (searched in PATH without a '/')
        std::string workDir;                // empty: the current directory
        std::vector<std::string> extraEnv;  // "NAME=value" entries added to (or replacing in) the environment
        bool wholeEnvironment = false;      // the environment is extraEnv alone, nothing inherited
        bool newProcessGroup = false;       // the child leads a new process group (killGroup ends it all)
        bool mergeStderr = false;           // standard error into the standard output pipe
        bool stdinPipe = false;             // a pipe on standard input (else /dev/null)
    };

    // nullptr when the program could not be started, with errno in *error.
    static std::unique_ptr<ChildProcess> start(const Options& options, int* error);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Append what the pipe holds (stopping once about maxBytes were taken, so that a child that
    // writes without pause cannot hold the reader), waiting at most timeoutMs for the first bytes.
    // 1 read something, 0 nothing in time, -1 the pipe is at its end.
    int readStdout(std::string& out, int timeoutMs, std::size_t maxBytes = SIZE_MAX);
    int readStderr(std::string& out, int timeoutMs, std::size_t maxBytes = SIZE_MAX);
    // One line of standard output without its line end; false when none came within timeoutMs
    // (the bytes read so far are kept for the next call).
    bool readLine(std::string& line, int timeoutMs);

    int writeStdin(std::string_view bytes);  // 1 written, 0 failed
    void closeStdin();

    // True while the program runs (reaps it when it has ended).
    bool running();
    // Wait at most timeoutMs (negative: for ever) for the end. True when it has ended.
    bool wait(int timeoutMs);
    // The decoded exit status: the exit code, or 128 + signal; -1 while running.
    int exitStatus() const { return exitStatus_; }
    bool killedBySignal() const { return signal_ != 0; }
    void kill(int signal);
    // Send the signal to the child's process group (started with newProcessGroup), else to the child.
    void killGroup(int signal);
    pid_t pid() const { return pid_; }

private:
    ChildProcess() = default;
    int readPipe(int& fd, std::string& out, int timeoutMs, std::size_t maxBytes = SIZE_MAX);
    void reaped(int status);

#ifdef _WIN32
    int readHandle(void*& pipe, std::string& out, int timeoutMs, std::size_t maxBytes);
    void endWith(int status, int signal);
    void* process_ = nullptr;  // HANDLE of the program
    void* job_ = nullptr;      // the job object holding it and its children
    void* outPipe_ = nullptr;
    void* errPipe_ = nullptr;
    void* inPipe_ = nullptr;
#endif
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    int in_ = -1;
    int exitStatus_ = -1;
    int signal_ = 0;
    bool ended_ = false;
    bool groupLeader_ = false;
    std::string lineBuffer_;
};

// Decode a wait status: exit code, or 128 + signal number for death by a signal.
int decodeWaitStatus(int status);
