// Starts a tool (avr-gcc) from an argument vector with posix_spawn, never through a shell,
// with chipmake's console, current folder and a given environment, and waits for it.
#pragma once

#include <string>
#include <vector>

namespace vorn::chipmake {

struct ToolRun {
    bool started = false;
    std::string error;  // why the start or the wait failed
    // 0 on success; the tool's exit code; 128 + signal for a tool killed by a signal.
    // An exit code whose low eight bits are 0 but which is not 0 is reported as 1.
    int exitStatus = 0;
};

// `argv[0]` is the program path. `environment` holds "NAME=value" entries.
ToolRun runTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

// Maps a wait status to chipmake's exit status (never 0 for a failed tool).
int exitStatusOf(int waitStatus);

}  // namespace vorn::chipmake
