// Starts a tool (avr-gcc) from an argument vector through platform/child_process.h, never
// through a shell, in chipmake's current folder with a given environment, passes on what it
// prints to chipmake's own standard output and error, and waits for it.
#pragma once

#include <string>
#include <vector>

namespace vorn::chipmake {

struct ToolRun {
    bool started = false;
    std::string error;  // why the start failed
    // 0 on success; the tool's exit code; 128 + signal for a tool killed by a signal.
    // An exit code whose low eight bits are 0 but which is not 0 is reported as 1.
    int exitStatus = 0;
};

// `argv[0]` is the program path. `environment` holds "NAME=value" entries: the tool's whole
// environment.
ToolRun runTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

}  // namespace vorn::chipmake
