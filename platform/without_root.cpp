// A piece of test work run without root rights.
#include "platform/without_root.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr const char* kCannotDrop = "\x01"
                                    "cannot drop root";

}  // namespace

std::optional<std::string> runWithoutRoot(const std::function<std::string()>& work) {
    // Not root: there is nothing to give up, so work runs here and its text is returned directly.
    if (::geteuid() != 0) return work();
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::string report = kCannotDrop;
        // Order matters: the groups and the group id are dropped while still root, since after
        // setuid the process can no longer change them. If any step fails the report stays
        // kCannotDrop.
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) report = work();
        for (std::size_t at = 0; at < report.size();) {
            const ssize_t n = ::write(fds[1], report.data() + at, report.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[512];
    // Reads until end of file, which comes once the child exits and its write end closes; the
    // parent closed its own copy first, or read would wait forever.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gives nullopt as well.
    if (report == kCannotDrop || !WIFEXITED(status)) return std::nullopt;
    return report;
}
