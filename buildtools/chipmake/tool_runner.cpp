#include "tool_runner.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

namespace vorn::chipmake {

int exitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        int code = WEXITSTATUS(waitStatus);
        return code;
    }
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return 1;
}

ToolRun runTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    ToolRun run;
    if (argv.empty()) {
        run.error = "no program";
        return run;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), env.data());
    if (rc != 0) {
        run.error = std::strerror(rc);
        return run;
    }
    run.started = true;
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, 0);
        if (done == pid) break;
        if (done < 0 && errno == EINTR) continue;
        run.error = std::strerror(errno);
        run.exitStatus = 1;
        return run;
    }
    run.exitStatus = exitStatusOf(status);
    if (run.exitStatus != 0 && (run.exitStatus & 0xFF) == 0) run.exitStatus = 1;
    return run;
}

}  // namespace vorn::chipmake
