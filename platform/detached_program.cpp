// A detached program on Linux; see detached_program.h.
#include "platform/detached_program.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

int startDetachedProgram(const std::vector<std::string>& args) {
    if (args.empty()) return EINVAL;
    // Checking execute permission first makes a missing or forbidden program fail here with ENOENT
    // or EACCES, before any spawn. ENOENT is returned if access fails but leaves errno at zero.
    if (::access(args[0].c_str(), X_OK) != 0) return errno ? errno : ENOENT;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return rc;
    // The detached thread waits on the child so that it is reaped when it ends. waitpid is retried
    // only while a signal interrupts it.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}
