// Pseudo-terminal pair for tests; see pty_pair.h.
#include "platform/pty_pair.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

std::unique_ptr<PtyPair> PtyPair::open() {
    std::unique_ptr<PtyPair> pty(new PtyPair);
    // The master is non-blocking so write and readUntil can bound their waits with poll. O_NOCTTY
    // keeps it from becoming this process's controlling terminal.
    pty->master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (pty->master_ < 0) return nullptr;
    // The slave cannot be opened until grantpt and unlockpt succeed. On any failure here,
    // returning drops pty, whose destructor closes the master.
    if (::grantpt(pty->master_) != 0 || ::unlockpt(pty->master_) != 0) return nullptr;
    char name[128];
    // ptsname_r gives the slave's device path, which is what the program under test opens.
    if (::ptsname_r(pty->master_, name, sizeof name) != 0) return nullptr;
    pty->slavePath_ = name;
    return pty;
}

PtyPair::~PtyPair() { closeMaster(); }

void PtyPair::closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

// The 5-second deadline counts from the start of the call, not from the last progress. A partial
// write advances p and loops at once.
int PtyPair::write(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (left > 0) {
        ssize_t n = ::write(master_, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<std::size_t>(n);
            continue;
        }
        // Only EAGAIN (buffer full) and EINTR are waited out. Any other error fails at once. A
        // write of zero bytes also reaches the deadline check.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return 0;
        if (std::chrono::steady_clock::now() > deadline) return 0;
        // The poll waits at most 50 ms for room before the loop writes again and rechecks the
        // deadline.
        struct pollfd pfd = {master_, POLLOUT, 0};
        ::poll(&pfd, 1, 50);
    }
    return 1;
}

std::string PtyPair::readUntil(std::string_view until, int timeoutMs) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The search runs over everything gathered so far, before each wait. An empty until never
        // matches, so reading goes on to the time-out, which readFor relies on.
        if (!until.empty() && got.find(until) != std::string::npos) return got;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return got;
        struct pollfd pfd = {master_, POLLIN, 0};
        // A time-out or poll error loops back to the deadline check rather than returning
        // directly.
        if (::poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
        if (!(pfd.revents & POLLIN)) {
            // No slave open (hang-up): wait a little for one to appear.
            ::usleep(10000);
            continue;
        }
        char buf[512];
        ssize_t n = ::read(master_, buf, sizeof buf);
        // A failed read, such as EAGAIN, adds nothing and the loop simply goes on.
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    }
}

std::string PtyPair::readFor(int timeoutMs) { return readUntil({}, timeoutMs); }
