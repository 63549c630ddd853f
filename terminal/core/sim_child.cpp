// Board simulator child process; see sim_child.h.
#include "core/sim_child.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/program_files.h"

std::string SimChild::programPath() {
    // An empty $VORNSIM or $VORN_BUILD_DIR counts as unset.
    if (const char* env = std::getenv("VORNSIM"); env && *env) return env;
    const std::string program = programFileName("vornsim");
    if (const char* build = std::getenv("VORN_BUILD_DIR"); build && *build)
        return std::string(build) + "/bin/" + program;
    // Without the variables: the build folder is one of the folders above this program.
    for (std::filesystem::path dir = executableFolder(); !dir.empty(); dir = dir.parent_path()) {
        const std::string candidate = (dir / "bin" / program).string();
        if (canRunProgram(candidate)) return candidate;
        // A root's parent is the root itself, so the walk stops here instead of looping.
        if (dir == dir.root_path()) break;
    }
    // Returned even when nothing runs there; available() checks it.
    return "./bin/" + program;
}

bool SimChild::available() { return canRunProgram(programPath()); }

bool SimChild::offers(const std::string& option) {
    ChildProcess::Options options;
    options.argv = {programPath(), "--help"};
    options.mergeStderr = true;
    auto child = ChildProcess::start(options, nullptr);
    if (!child) return false;
    std::string help;
    // Reads the merged help output until a read yields nothing or times out after 5 seconds.
    while (child->readStdout(help, 5000) > 0) {
    }
    child->wait(5000);
    return help.find(option) != std::string::npos;
}

bool SimChild::start(const std::vector<std::string>& args, int timeoutMs) {
    ChildProcess::Options options;
    options.argv.push_back(programPath());
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.argv.push_back("--die-with-parent");
    int err = 0;
    child_ = ChildProcess::start(options, &err);
    if (!child_) return false;
    // The first printed line is the device path; an empty line, or none within timeoutMs, fails
    // and leaves the child for stop().
    return child_->readLine(device_, timeoutMs) && !device_.empty();
}

SimChild::~SimChild() { stop(); }

std::string SimChild::readLine(int timeoutMs) {
    std::string line;
    // Empty means no child, a timeout or a failed read, which a caller cannot tell from an empty
    // line.
    if (!child_ || !child_->readLine(line, timeoutMs)) return {};
    return line;
}

void SimChild::signal(int sig) {
    if (child_) child_->kill(sig);
}

void SimChild::stop() {
    if (!child_) return;
    child_->kill(SIGTERM);
    // SIGKILL follows only when the child has not exited 5 seconds after SIGTERM; resetting child_
    // makes a repeated stop() do nothing.
    if (!child_->wait(5000)) child_->kill(SIGKILL);
    child_.reset();
}
