// One run of the user's build command for the compile tab: started through /bin/sh -c in the
// working folder with only the tab's definitions as its environment, in a process group of its own,
// and polled (never waited on) by the tab's 100 ms timer.
//
// poll() reads what the pipes hold without blocking and hands whole lines of the standard output,
// then of the standard error, to the output; once the build has ended it hands on the rest and
// reports the exit code (128 + the signal for a build that was killed, so a killed build never reads
// as success). stop() asks the whole group to end (SIGTERM) and a later poll kills what is left
// (SIGKILL) when it does not end within kKillAfterMs.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "transfer/compile_output.h"

class CompileRun {
public:
    static constexpr const char* kShell = "/bin/sh";
    static constexpr int kKillAfterMs = 3000;
    // At most this much of each pipe is read in one poll: a build that prints without pause is
    // slowed by its full pipe instead of holding the GUI.
    static constexpr std::size_t kPollBytes = 64 * 1024;

    ~CompileRun();
    // Start the command; false (with errno in *error) when it could not be started.
    bool start(const std::string& command, const std::string& workDir, const std::vector<std::string>& environment,
               int* error);
    bool running() const { return child_ != nullptr; }
    // One poll. True when the build ended in this poll; its code is then exitCode().
    bool poll(CompileOutput& out);
    void stop();
    int exitCode() const { return exitCode_; }
    double seconds() const;  // since the start (up to the end when it has ended)

private:
    void readPipes();

    std::unique_ptr<ChildProcess> child_;
    PipeLines stdout_, stderr_;
    int exitCode_ = -1;
    std::chrono::steady_clock::time_point started_, ended_;
    std::chrono::steady_clock::time_point stopAsked_;
    bool stopping_ = false;
};
