// The console on Linux: isatty, and SIGINT/SIGTERM through a pipe; see console.h.
#include "platform/console.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int quitPipe[2] = {-1, -1};

void onQuitSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(quitPipe[1], &byte, 1);
}

}  // namespace

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void useStartingConsole() {}  // a Linux program keeps the terminal it was started from

int quitRequests() {
    if (quitPipe[0] >= 0) return quitPipe[0];
    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return quitPipe[0];
}

void drainQuitRequests(int fd) {
    char byte;
    while (::read(fd, &byte, 1) > 0) {
    }
}
