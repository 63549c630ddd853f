// Board simulator child process; see sim_child.h.
#include "core/sim_child.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

std::string SimChild::programPath() {
    if (const char* env = std::getenv("VORNSIM"); env && *env) return env;
    if (const char* build = std::getenv("VORN_BUILD_DIR"); build && *build) return std::string(build) + "/bin/vornsim";
    // Without the variables: the build folder is one of the folders above this program.
    std::error_code ec;
    auto dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    for (; !ec && !dir.empty(); dir = dir.parent_path()) {
        auto candidate = dir / "bin" / "vornsim";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        if (dir == dir.root_path()) break;
    }
    return "./bin/vornsim";
}

bool SimChild::available() { return ::access(programPath().c_str(), X_OK) == 0; }

bool SimChild::offers(const std::string& option) {
    ChildProcess::Options options;
    options.argv = {programPath(), "--help"};
    options.mergeStderr = true;
    auto child = ChildProcess::start(options, nullptr);
    if (!child) return false;
    std::string help;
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
    return child_->readLine(device_, timeoutMs) && !device_.empty();
}

SimChild::~SimChild() { stop(); }

std::string SimChild::readLine(int timeoutMs) {
    std::string line;
    if (!child_ || !child_->readLine(line, timeoutMs)) return {};
    return line;
}

void SimChild::signal(int sig) {
    if (child_) child_->kill(sig);
}

void SimChild::stop() {
    if (!child_) return;
    child_->kill(SIGTERM);
    if (!child_->wait(5000)) child_->kill(SIGKILL);
    child_.reset();
}
