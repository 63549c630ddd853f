// TCP stream socket; see tcp_socket.h.
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Polls one descriptor and restarts when a signal interrupts it. Returns poll's count: 1 ready, 0
// timed out, negative on error.
int waitFd(int fd, short events, int timeoutMs) {
    struct pollfd pfd = {fd, events, 0};
    for (;;) {
        int n = ::poll(&pfd, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

}  // namespace

std::unique_ptr<TcpSocket> TcpSocket::connect(const std::string& host, int port, int timeoutMs, int* error,
                                              const std::atomic<bool>* cancel) {
    auto cancelled = [cancel] { return cancel && cancel->load(); };
    // A cancel that is already set fails at once with ECANCELED, before any name lookup.
    if (cancelled()) {
        if (error) *error = ECANCELED;
        return nullptr;
    }
    auto setError = [&](int e) {
        if (error) *error = e;
    };
    struct addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* list = nullptr;
    std::string service = std::to_string(port);
    int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        // For EAI_SYSTEM the cause is read from errno. Any other resolver failure is stored as
        // -rc.
        setError(rc == EAI_SYSTEM ? errno : -rc);
        return nullptr;
    }
    // Every failure path overwrites lastErr, so the error reported is the one from the last
    // address tried.
    int lastErr = ECONNREFUSED;
    // One deadline covers all addresses together. Once it has passed, each later address that does
    // not connect at once fails straight away with ETIMEDOUT.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int fd = -1;
    for (auto* ai = list; ai && fd < 0; ai = ai->ai_next) {
        // The socket is non-blocking, so connect returns EINPROGRESS and the wait can be split
        // into slices.
        int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (s < 0) {
            lastErr = errno;
            continue;
        }
        if (::connect(s, ai->ai_addr, ai->ai_addrlen) == 0) {
            fd = s;
            break;
        }
        if (errno != EINPROGRESS) {
            lastErr = errno;
            ::close(s);
            continue;
        }
        // Wait in short slices so that a cancel is seen quickly.
        int ready = 0;
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count();
            if (left <= 0 || cancelled()) break;
            // The wait is cut into slices of at most 50 ms. For example, 120 ms left gives waits
            // of 50, 50 and 20 ms.
            ready = waitFd(s, POLLOUT, static_cast<int>(std::min<long long>(left, 50)));
            if (ready != 0) break;
        }
        // A zero (time ran out or cancelled) or a poll error both end this address. A cancel also
        // stops the loop over the remaining addresses.
        if (ready <= 0) {
            lastErr = cancelled() ? ECANCELED : ETIMEDOUT;
            ::close(s);
            if (cancelled()) break;
            continue;
        }
        int soErr = 0;
        socklen_t len = sizeof soErr;
        ::getsockopt(s, SOL_SOCKET, SO_ERROR, &soErr, &len);
        if (soErr != 0) {
            lastErr = soErr;
            ::close(s);
            continue;
        }
        fd = s;
    }
    ::freeaddrinfo(list);
    if (fd < 0) {
        setError(lastErr);
        return nullptr;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::unique_ptr<TcpSocket> sock(new TcpSocket);
    sock->fd_ = fd;
    // The pipe is the wake channel for cancel; its read end joins every poll. If pipe2 fails,
    // returning destroys sock, and its destructor closes the connected descriptor.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        setError(errno);
        return nullptr;
    }
    sock->wakeRead_ = pipeFds[0];
    sock->wakeWrite_ = pipeFds[1];
    return sock;
}

TcpSocket::~TcpSocket() {
    for (int fd : {fd_, wakeRead_, wakeWrite_})
        if (fd >= 0) ::close(fd);
}

// Returns 1 for the wanted event or for a hang-up or error, which the following read or write then
// reports. Returns 0 on a time-out. Returns -2 when the socket is cancelled or closed, the poll
// fails, or the pipe has a byte.
int TcpSocket::pollFor(short events, int timeoutMs) {
    if (cancelled_ || peerClosed_) return -2;
    struct pollfd fds[2] = {{fd_, events, 0}, {wakeRead_, POLLIN, 0}};
    for (;;) {
        // A negative timeoutMs becomes 0, so this never waits without limit.
        int n = ::poll(fds, 2, timeoutMs < 0 ? 0 : timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            lastError_ = errno;
            return -2;
        }
        // cancelled_ is checked again after waking. The pipe byte is never read, so once
        // cancelled, every later poll returns -2 at once.
        if (cancelled_ || (fds[1].revents & POLLIN)) return -2;
        if (n == 0) return 0;
        if (fds[0].revents & (events | POLLHUP | POLLERR))
            return 1;  // the read or write that follows tells an error apart
        return -2;
    }
}

int TcpSocket::send(const void* data, std::size_t length, int timeoutMs) {
    auto p = static_cast<const char*>(data);
    while (length > 0) {
        // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE. After a partial
        // send, p moves past the bytes already sent.
        ssize_t n = ::send(fd_, p, length, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            lastError_ = errno;
            return 0;
        }
        // Reached only on EAGAIN or a zero-byte send. Each wait may last up to timeoutMs, so a
        // whole send can take longer. A cancel or poll failure is also reported as ETIMEDOUT.
        if (pollFor(POLLOUT, timeoutMs) <= 0) {
            lastError_ = ETIMEDOUT;
            return 0;
        }
    }
    return 1;
}

int TcpSocket::waitReadable(int timeoutMs) {
    {
        std::lock_guard<std::mutex> lock(readMutex_);
        // Bytes already in the buffer count as readable without touching the socket, because poll
        // cannot see them.
        if (next_ < have_) return 1;
    }
    if (peerClosed_) return -2;
    return pollFor(POLLIN, timeoutMs);
}

int TcpSocket::readByte(int timeoutMs) {
    std::lock_guard<std::mutex> lock(readMutex_);
    // buffer_ holds unsigned char, so a 0xff byte returns 255 and cannot be mistaken for -1 or -2.
    if (next_ < have_) return buffer_[next_++];
    if (peerClosed_) return -2;
    for (;;) {
        // Takes whatever is waiting, up to 1000 bytes, returns the first, and keeps the rest for
        // later calls.
        ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
        if (n > 0) {
            have_ = static_cast<std::size_t>(n);
            next_ = 1;
            return buffer_[0];
        }
        // A zero-byte recv is an orderly close by the peer. The flag stays set, so later reads
        // return -2 without calling recv.
        if (n == 0) {
            peerClosed_ = true;
            return -2;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            lastError_ = errno;
            peerClosed_ = true;
            return -2;
        }
        int w = pollFor(POLLIN, timeoutMs);
        if (w <= 0) return w == 0 ? -1 : -2;
        // After one wait that saw data, the time-out becomes 0, so a readiness that recv then
        // cannot satisfy gives -1 instead of a second full wait.
        timeoutMs = 0;
    }
}

void TcpSocket::cancel() {
    // The flag is set before the byte is written, so a reader woken by the byte sees it. If the
    // write fails, the flag alone still makes the next poll fail.
    cancelled_ = true;
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &c, 1);
}
