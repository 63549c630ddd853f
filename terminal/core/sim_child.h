// Starts the board simulator vornsim (built in the same build folder) as a child process for
// end-to-end tests and benchmarks, and reads the device path it announces.
//
// The program is $VORNSIM when set, else $VORN_BUILD_DIR/bin/vornsim, else bin/vornsim
// in the nearest folder above the running program (the build folder); available() tells whether
// it is there (a build that left boardsim out has none, and its tests skip).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/child_process.h"

class SimChild {
public:
    static std::string programPath();
    static bool available();
    // True when `vornsim --help` lists the option (the simulator grows during development).
    static bool offers(const std::string& option);

    // Start vornsim with args and wait (at most timeoutMs) for its first line. False on failure.
    bool start(const std::vector<std::string>& args, int timeoutMs = 10000);
    ~SimChild();

    const std::string& device() const { return device_; }
    // The next line vornsim prints (after it comes back it prints its device again).
    std::string readLine(int timeoutMs);
    void signal(int sig);
    void stop();

private:
    std::unique_ptr<ChildProcess> child_;
    std::string device_;
};
