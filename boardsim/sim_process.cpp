/*
 * Runs the simulator program as a child process with its standard output sent into a pipe, and
 * reads that output line by line. The constructor spawns the child and reads its first line, the
 * announcement. Later lines come from readLine, which keeps bytes past a newline in buffered_ for
 * the next call. stop sends SIGTERM and allows five seconds before SIGKILL; the destructor calls
 * stop and then closes the pipe.
 */
#include "sim_process.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace vorn::boardsim {

#ifndef VORNSIM_DEFAULT_PATH
#define VORNSIM_DEFAULT_PATH "vornsim"
#endif

// posix_spawn does no PATH search, so the bare default name is resolved against the current
// directory; an empty VORNSIM counts as unset.
std::string SimProcess::programPath() {
    const char* env = std::getenv("VORNSIM");
    return env && *env ? env : VORNSIM_DEFAULT_PATH;
}

SimProcess::SimProcess(const std::vector<std::string>& args, int timeoutMs) {
    int pipeFds[2];
    // If the pipe fails, pid_ and out_ stay -1 and firstLine_ stays empty, so started() is false.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    std::string program = programPath();
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("--die-with-parent");
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // The parent's copy of the write end is closed above, so the read end reaches end of file once
    // the child exits.
    out_ = pipeFds[0];
    if (rc != 0) {
        pid_ = -1;
        return;
    }
    // On spawn failure this read is skipped, so firstLine_ stays empty and started() reports
    // false.
    firstLine_ = readLine(timeoutMs);
}

SimProcess::~SimProcess() {
    stop();
    if (out_ >= 0) ::close(out_);
}

int SimProcess::tcpPort() const {
    std::size_t blank = firstLine_.find(' ');
    if (blank == std::string::npos) return 0;
    int port = 0;
    std::from_chars(firstLine_.data() + blank + 1, firstLine_.data() + firstLine_.size(), port);
    return port;
}

std::string SimProcess::readLine(int timeoutMs) {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        std::size_t nl = buffered_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return line;
        }
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // Time is measured from entry. With a start of 1.900 s and a present time of 2.150 s,
        // elapsed is 250 ms even though the nanosecond difference is negative.
        long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (out_ < 0 || elapsed >= timeoutMs) return {};
        pollfd p{out_, POLLIN, 0};
        // A poll timeout or an interruption loops back to recheck the deadline. End of file or a
        // read error returns an empty line.
        if (::poll(&p, 1, static_cast<int>(timeoutMs - elapsed)) <= 0) continue;
        char buf[512];
        ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0) return {};
        buffered_.append(buf, static_cast<std::size_t>(n));
    }
}

void SimProcess::sendSignal(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
}

// waited counts 10 ms sleeps rather than real time. A child ended by a signal also gives -1.
int SimProcess::wait(int timeoutMs) {
    for (int waited = 0; pid_ > 0; waited += 10) {
        int status = 0;
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (r < 0 && errno != EINTR) return -1;
        if (waited >= timeoutMs) return -1;
        ::usleep(10000);
    }
    return -1;
}

int SimProcess::stop() {
    if (pid_ <= 0) return -1;
    pid_t pid = pid_;
    ::kill(pid, SIGTERM);
    // If the child is still running after five seconds, SIGKILL follows and a blocking waitpid
    // collects it.
    int status = wait(5000);
    if (pid_ > 0) {  // did not end in time: no test may hang on it
        ::kill(pid, SIGKILL);
        int raw = 0;
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return -1;
    }
    return status;
}

}  // namespace vorn::boardsim
