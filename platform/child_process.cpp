// Child process with pipes; see child_process.h.
#include "platform/child_process.h"
#include "platform/environment.h"
#include "platform/descriptor.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// Copies each "NAME=value" entry of this process's environment, in the order environ holds them.
std::vector<std::string> environmentEntries() {
    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e) entries.emplace_back(*e);
    return entries;
}

// Exit 3 gives 3 and death by SIGKILL (9) gives 137; any other status, such as a stopped child,
// gives 255 so that it never reads as success.
int decodeWaitStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 255;
}

std::unique_ptr<ChildProcess> ChildProcess::start(const Options& options, int* error) {
    auto setError = [&](int e) {
        if (error) *error = e;
    };
    if (options.argv.empty()) {
        setError(EINVAL);
        return nullptr;
    }
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, inPipe[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* p : {outPipe, errPipe, inPipe})
            for (int i = 0; i < 2; ++i) closeFd(p[i]);
    };
    // Every end is O_CLOEXEC, so the child keeps only the ends dup2'd onto 0, 1 and 2; with
    // mergeStderr no error pipe is made, so err_ stays -1 and readStderr reports the end at once.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || (!options.mergeStderr && ::pipe2(errPipe, O_CLOEXEC) != 0) ||
        (options.stdinPipe && ::pipe2(inPipe, O_CLOEXEC) != 0)) {
        setError(errno);
        closeAll();
        return nullptr;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.stdinPipe) posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    // When merged, standard error goes to the output pipe's own write end, so both streams arrive
    // interleaved in one pipe.
    posix_spawn_file_actions_adddup2(&actions, options.mergeStderr ? outPipe[1] : errPipe[1], 2);
    if (!options.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with default signal handling, whatever this process ignores.
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    // Group 0 makes the child's own pid its group id, which is what killGroup and the destructor
    // signal as -pid_.
    if (options.newProcessGroup) {
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);

    std::vector<char*> argv;
    for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    // With wholeEnvironment the loop starts at nullptr and inherits nothing; otherwise an
    // inherited entry is dropped when an extra entry has the same "NAME=" prefix, e.g. extra
    // "PATH=/bin" drops "PATH=/usr/bin" but not "PATHX=1".
    for (char** e = options.wholeEnvironment ? nullptr : environ; e && *e; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        for (const auto& extra : options.extraEnv) {
            auto eq = extra.find('=');
            if (eq != std::string::npos && entry.substr(0, eq + 1) == std::string_view(extra).substr(0, eq + 1))
                replaced = true;
        }
        if (!replaced) envStrings.emplace_back(entry);
    }
    // Extra entries come last, in their given order; one without '=' replaces nothing but is still
    // passed.
    for (const auto& extra : options.extraEnv) envStrings.push_back(extra);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // A name without '/' goes to posix_spawnp, which searches PATH; a path is used as given. A
    // spawn failure comes back in rc, not in errno.
    int rc = options.argv[0].find('/') == std::string::npos
                 ? ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data())
                 : ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        setError(rc);
        closeAll();
        return nullptr;
    }
    // The parent keeps only the read ends of output and error and the write end of input; closeAll
    // then closes the child's ends here, without which the output pipes would never reach their
    // end after the child exits.
    std::unique_ptr<ChildProcess> child(new ChildProcess);
    child->pid_ = pid;
    child->groupLeader_ = options.newProcessGroup;
    child->out_ = outPipe[0];
    outPipe[0] = -1;
    child->err_ = errPipe[0];
    errPipe[0] = -1;
    child->in_ = inPipe[1];
    inPipe[1] = -1;
    closeAll();
    // Non-blocking reads let readPipe drain what is waiting and stop on EAGAIN instead of
    // blocking; standard input stays blocking.
    for (int fd : {child->out_, child->err_})
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return child;
}

ChildProcess::~ChildProcess() {
    // running() first reaps an ended child, so a pid that may have been reused is never signalled;
    // wait(-1) then reaps the killed one.
    if (!ended_ && pid_ > 0 && running()) {
        if (groupLeader_) ::kill(-pid_, SIGKILL);  // its helpers in the group, too
        ::kill(pid_, SIGKILL);
        wait(-1);
    }
    closeFd(out_);
    closeFd(err_);
    closeFd(in_);
}

// Takes fd by reference so that the pipe's end closes it and sets it to -1, after which every call
// returns -1 at once.
int ChildProcess::readPipe(int& fd, std::string& out, int timeoutMs, std::size_t maxBytes) {
    if (fd < 0) return -1;
    struct pollfd pfd = {fd, POLLIN, 0};
    int n;
    do n = ::poll(&pfd, 1, timeoutMs);
    while (n < 0 && errno == EINTR);
    // Zero means a time-out or a poll failure; a hang-up with nothing left makes poll return 1 and
    // the read below see 0.
    if (n <= 0) return 0;
    bool got = false;
    std::size_t taken = 0;
    // The limit is checked before each 4096-byte read, so a call can take up to maxBytes + 4095
    // bytes; with 8192 it stops after two full reads.
    while (taken < maxBytes) {
        char buf[4096];
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r > 0) {
            out.append(buf, static_cast<std::size_t>(r));
            taken += static_cast<std::size_t>(r);
            got = true;
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) {
            closeFd(fd);
            return got ? 1 : -1;
        }
        // EAGAIN means the pipe is drained for now.
        return got ? 1 : 0;
    }
    return 1;
}

int ChildProcess::readStdout(std::string& out, int timeoutMs, std::size_t maxBytes) {
    // Bytes that readLine buffered past a line end are handed out first, alone, so none are lost
    // or reordered.
    if (!lineBuffer_.empty()) {
        out += lineBuffer_;
        lineBuffer_.clear();
        return 1;
    }
    return readPipe(out_, out, timeoutMs, maxBytes);
}

int ChildProcess::readStderr(std::string& out, int timeoutMs, std::size_t maxBytes) {
    return readPipe(err_, out, timeoutMs, maxBytes);
}

bool ChildProcess::readLine(std::string& line, int timeoutMs) {
    // One deadline covers all the reads, each readPipe waiting only for the time left; a CRLF line
    // also loses its '\r'.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto nl = lineBuffer_.find('\n');
        if (nl != std::string::npos) {
            line = lineBuffer_.substr(0, nl);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lineBuffer_.erase(0, nl + 1);
            return true;
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        // At the pipe's end a partial line stays in lineBuffer_, where readStdout returns it.
        if (readPipe(out_, lineBuffer_, static_cast<int>(left)) < 0) return false;
    }
}

int ChildProcess::writeStdin(std::string_view bytes) {
    if (in_ < 0) return 0;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // Loops over partial writes; the descriptor blocks, so this waits while the pipe is full.
        ssize_t n = ::write(in_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 1;
}

void ChildProcess::closeStdin() { closeFd(in_); }

void ChildProcess::reaped(int status) {
    ended_ = true;
    exitStatus_ = decodeWaitStatus(status);
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

bool ChildProcess::running() {
    if (ended_) return false;
    int status = 0;
    // WNOHANG returns 0 while the child runs; errors other than ECHILD also report it as running.
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        reaped(status);
        return false;
    }
    if (r < 0 && errno == ECHILD) {
        // Reaped elsewhere: the status is lost; never report it as success.
        ended_ = true;
        exitStatus_ = 255;
        return false;
    }
    return true;
}

bool ChildProcess::wait(int timeoutMs) {
    // Blocks without limit, retrying when a signal interrupts; any other failure ends the child
    // with 255, as running() does.
    if (timeoutMs < 0) {
        if (ended_) return true;
        int status = 0;
        pid_t r;
        do r = ::waitpid(pid_, &status, 0);
        while (r < 0 && errno == EINTR);
        if (r == pid_) reaped(status);
        else {
            ended_ = true;
            exitStatus_ = 255;
        }
        return true;
    }
    // Polls running() every 5 ms, so the end is seen up to about 5 ms late, and a time-out of 0
    // checks once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ChildProcess::kill(int signal) {
    // After the reap the pid may belong to another process, so nothing is sent.
    if (!ended_ && pid_ > 0) ::kill(pid_, signal);
}

void ChildProcess::killGroup(int signal) {
    // Only while the leader is not reaped: its id cannot have gone to another process then.
    if (pid_ <= 0 || ended_ || !running()) return;
    ::kill(groupLeader_ ? -pid_ : pid_, signal);
}
