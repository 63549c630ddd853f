// Starts vornsim as a child process for tests (posix_spawn, no shell), reads the line it
// announces (the pseudo-terminal's device path, or "127.0.0.1 PORT" with --tcp) and stops it
// when the object goes. The program is found through the environment variable VORNSIM, else at
// the path it was built to.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace vorn::boardsim {

class SimProcess {
public:
    // Starts vornsim with the given arguments (plus --die-with-parent) and waits up to
    // timeoutMs for its first line.
    explicit SimProcess(const std::vector<std::string>& args, int timeoutMs = 10000);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool started() const { return !firstLine_.empty(); }
    // Device path, or "127.0.0.1 PORT".
    const std::string& firstLine() const { return firstLine_; }
    // The TCP port of a --tcp simulator, 0 otherwise.
    int tcpPort() const;
    pid_t pid() const { return pid_; }
    // The next line vornsim prints on standard output (after SIGUSR2 it prints the device again);
    // empty when none came within the time.
    std::string readLine(int timeoutMs);
    void sendSignal(int signal);
    // SIGTERM and wait; returns the exit status, or -1.
    int stop();
    // Waits for the process to end by itself; its exit status, or -1 (still running, or killed).
    int wait(int timeoutMs);

    static std::string programPath();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffered_;
    std::string firstLine_;
};

}  // namespace vorn::boardsim
