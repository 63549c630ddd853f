/*
 * Runs the build command with the shell in a process group of its own, and collects its output
 * line by line through repeated non-blocking polls. start() must come first; poll() then reports
 * the end once, and only after that is exitCode() valid.
 */
#include "transfer/compile_run.h"

#include <csignal>

CompileRun::~CompileRun() {
    // A run destroyed mid-build kills its whole group, so no build outlives the tab.
    if (child_) child_->killGroup(SIGKILL);
}

bool CompileRun::start(const std::string& command, const std::string& workDir,
                       const std::vector<std::string>& environment, int* error) {
    // A second start while a child is alive is refused.
    if (child_) return false;
    ChildProcess::Options o;
    o.argv = {kShell, "-c", command};
    o.workDir = workDir;
    o.extraEnv = environment;
    o.wholeEnvironment = true;
    o.newProcessGroup = true;
    child_ = ChildProcess::start(o, error);
    if (!child_) return false;
    stdout_ = PipeLines();
    stderr_ = PipeLines();
    exitCode_ = -1;
    stopping_ = false;
    // Both times start equal, so seconds() counts from this start.
    started_ = ended_ = std::chrono::steady_clock::now();
    return true;
}

void CompileRun::readPipes() {
    std::string bytes;
    if (child_->readStdout(bytes, 0, kPollBytes) > 0) stdout_.add(bytes);
    bytes.clear();
    if (child_->readStderr(bytes, 0, kPollBytes) > 0) stderr_.add(bytes);
}

bool CompileRun::poll(CompileOutput& out) {
    if (!child_) return false;
    // Whether the child has ended is read before the pipes are, so everything it wrote before
    // ending is in the pipes when they are drained below.
    const bool ended = !child_->running();
    readPipes();
    if (ended) {
        // The build has ended: what it wrote is all in the pipes (helpers it left behind may
        // still write; they are not waited for).
        readPipes();
        out.append(stdout_.takeAll());
        out.append(stderr_.takeAll());
        exitCode_ = child_->exitStatus();
        ended_ = std::chrono::steady_clock::now();
        child_.reset();
        return true;
    }
    out.append(stdout_.take());
    out.append(stderr_.take());
    if (stopping_ && std::chrono::steady_clock::now() - stopAsked_ > std::chrono::milliseconds(kKillAfterMs))
        child_->killGroup(SIGKILL);
    return false;
}

void CompileRun::stop() {
    if (!child_) return;
    child_->killGroup(SIGTERM);
    // Only the first stop sets the time, so repeating stop does not push back the SIGKILL.
    if (!stopping_) stopAsked_ = std::chrono::steady_clock::now();
    stopping_ = true;
}

double CompileRun::seconds() const {
    const auto end = child_ ? std::chrono::steady_clock::now() : ended_;
    return std::chrono::duration<double>(end - started_).count();
}
