/*
 * Runs a tool as a child process and streams its output through, alternating reads of its two
 * pipes until both close, then waits for the exit status.
 */
#include "tool_runner.h"

#include "platform/child_process.h"

#include <cstdio>
#include <cstring>

namespace vorn::chipmake {

namespace {

// Flushes at once so the tool's output interleaves with chipmake's own as it arrives.
void passOn(std::string& text, std::FILE* to) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), to);
    std::fflush(to);
    text.clear();
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    ToolRun run;
    if (argv.empty()) {
        run.error = "no program";
        return run;
    }
    ChildProcess::Options options;
    options.argv = argv;
    options.extraEnv = environment;
    options.wholeEnvironment = true;
    int error = 0;
    std::unique_ptr<ChildProcess> child = ChildProcess::start(options, &error);
    if (!child) {
        run.error = std::strerror(error);
        return run;
    }
    run.started = true;
    // Both pipes until both end; the one still open is waited on so the loop never spins.
    std::string out, err;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        if (outOpen) {
            // The short timeout applies while the other pipe is still open, so neither pipe
            // starves; once one closes, the other waits longer per read.
            outOpen = child->readStdout(out, errOpen ? 20 : 1000) >= 0;
            passOn(out, stdout);
        }
        if (errOpen) {
            errOpen = child->readStderr(err, outOpen ? 20 : 1000) >= 0;
            passOn(err, stderr);
        }
    }
    child->wait(-1);
    run.exitStatus = child->exitStatus();
    // Keeps a failure from looking like success to callers that keep only the low eight bits; for
    // example, 256 becomes 1.
    if (run.exitStatus != 0 && (run.exitStatus & 0xFF) == 0) run.exitStatus = 1;
    return run;
}

}  // namespace vorn::chipmake
