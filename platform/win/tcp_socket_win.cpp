// TCP stream socket over Winsock; see tcp_socket.h.
#include "platform/tcp_socket.h"

#include "platform/win/win_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace {

// Winsock is started once for the process and stays up.
bool winsockReady() {
    // A static local is initialised once even when threads call at the same time, so WSAStartup
    // runs at most once; a failed start stays failed for the whole process.
    static const bool ready = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

HANDLE h(void* p) { return static_cast<HANDLE>(p); }

}  // namespace

std::unique_ptr<TcpSocket> TcpSocket::connect(const std::string& host, int port, int timeoutMs, int* error,
                                              const std::atomic<bool>* cancel) {
    // A null cancel means the caller cannot cancel.
    auto cancelled = [cancel] { return cancel && cancel->load(); };
    auto setError = [&](int e) {
        if (error) *error = e;
    };
    // A cancel asked before any work gives ECANCELED without resolving the name.
    if (cancelled()) {
        setError(ECANCELED);
        return nullptr;
    }
    if (!winsockReady()) {
        setError(ENETDOWN);
        return nullptr;
    }
    ADDRINFOW hints{};
    // AF_UNSPEC lets the resolver return IPv4 and IPv6 addresses alike; they are tried in list
    // order until one connects.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* list = nullptr;
    const int rc = ::GetAddrInfoW(widen(host).c_str(), std::to_wstring(port).c_str(), &hints, &list);
    if (rc != 0) {
        setError(-rc);  // a name that did not resolve: the negated resolver code
        return nullptr;
    }
    // Each failed address overwrites this, so the error reported is the one from the last address
    // tried.
    int lastErr = ECONNREFUSED;
    // One deadline covers all addresses, so a slow first address leaves less time for the rest.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    SOCKET fd = INVALID_SOCKET;
    for (auto* ai = list; ai && fd == INVALID_SOCKET; ai = ai->ai_next) {
        SOCKET s =
            ::WSASocketW(ai->ai_family, ai->ai_socktype, ai->ai_protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
        if (s == INVALID_SOCKET) {
            lastErr = errnoFromWin(::WSAGetLastError());
            continue;
        }
        u_long nonBlocking = 1;
        ::ioctlsocket(s, FIONBIO, &nonBlocking);
        if (::connect(s, ai->ai_addr, static_cast<int>(ai->ai_addrlen)) == 0) {
            fd = s;
            break;
        }
        const int code = ::WSAGetLastError();
        if (code != WSAEWOULDBLOCK) {
            lastErr = errnoFromWin(code);
            ::closesocket(s);
            continue;
        }
        // Wait in short slices so that a cancel is seen quickly.
        int ready = 0;
        bool failed = false;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count();
            if (left <= 0 || cancelled()) break;
            fd_set writable, failing;
            FD_ZERO(&writable);
            FD_ZERO(&failing);
            FD_SET(s, &writable);
            FD_SET(s, &failing);
            // Each select waits at most 50 ms, so with 120 ms left the slices are 50, 50 and 20,
            // and a cancel is seen within about 50 ms.
            const long long slice = std::min<long long>(left, 50);
            timeval tv{static_cast<long>(slice / 1000), static_cast<long>((slice % 1000) * 1000)};
            // Winsock ignores the first argument; a writable socket has connected, and one in the
            // failing set has been refused.
            ready = ::select(0, nullptr, &writable, &failing, &tv);
            if (ready != 0) {
                failed = ready < 0 || FD_ISSET(s, &failing);
                break;
            }
        }
        // Nothing ready means time ran out or a cancel came; a cancel ends the whole address loop,
        // while a time-out moves on to the next address, which then has no time left to wait.
        if (ready <= 0 && !failed) {
            lastErr = cancelled() ? ECANCELED : ETIMEDOUT;
            ::closesocket(s);
            if (cancelled()) break;
            continue;
        }
        int soErr = 0;
        int len = sizeof soErr;
        ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soErr), &len);
        if (failed || soErr != 0) {
            // A failure that leaves no code is reported as a refused connection.
            lastErr = soErr != 0 ? errnoFromWin(static_cast<unsigned long>(soErr)) : ECONNREFUSED;
            ::closesocket(s);
            continue;
        }
        fd = s;
    }
    ::FreeAddrInfoW(list);
    if (fd == INVALID_SOCKET) {
        setError(lastErr);
        return nullptr;
    }
    BOOL one = TRUE;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    std::unique_ptr<TcpSocket> sock(new TcpSocket);
    sock->socket_ = fd;
    // The socket stays non-blocking; WSAEventSelect signals netEvent_ on read, write or close, and
    // pollFor waits on that event together with cancelEvent_.
    sock->netEvent_ = ::WSACreateEvent();
    sock->cancelEvent_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (sock->netEvent_ == WSA_INVALID_EVENT || !sock->cancelEvent_ ||
        ::WSAEventSelect(fd, h(sock->netEvent_), FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        // Setting netEvent_ to null when its creation failed keeps the destructor from closing an
        // invalid event; the destructor still closes the socket once sock goes out of scope.
        if (sock->netEvent_ == WSA_INVALID_EVENT) sock->netEvent_ = nullptr;
        setError(ENOMEM);
        return nullptr;
    }
    return sock;
}

TcpSocket::~TcpSocket() {
    // A socket_ holding all bits set, the INVALID_SOCKET value, is not closed.
    if (socket_ != ~0ull) ::closesocket(static_cast<SOCKET>(socket_));
    if (netEvent_) ::WSACloseEvent(h(netEvent_));
    if (cancelEvent_) ::CloseHandle(h(cancelEvent_));
}

// Waits for a network event or the cancel event. 1 an event came (the send or receive that follows
// tells what it was), 0 time-out, -2 closed or cancelled.
int TcpSocket::pollFor(short, int timeoutMs) {
    // The first argument is not used: any network event wakes the wait.
    if (cancelled_ || peerClosed_) return -2;
    HANDLE waits[2] = {h(netEvent_), h(cancelEvent_)};
    const DWORD w = ::WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(timeoutMs < 0 ? 0 : timeoutMs));
    // The cancel flag is read again after the wait, so a cancel that comes while a network event
    // fires still returns -2.
    if (cancelled_ || w == WAIT_OBJECT_0 + 1) return -2;
    if (w == WAIT_TIMEOUT) return 0;
    if (w != WAIT_OBJECT_0) {
        lastError_ = errnoFromWin(::GetLastError());
        return -2;
    }
    WSANETWORKEVENTS events{};
    ::WSAEnumNetworkEvents(static_cast<SOCKET>(socket_), h(netEvent_), &events);  // resets the event
    return 1;
}

int TcpSocket::send(const void* data, std::size_t length, int timeoutMs) {
    auto p = static_cast<const char*>(data);
    while (length > 0) {
        if (cancelled_) return 0;
        // Each send is capped at 65536 bytes; the wait after a full send buffer starts a fresh
        // timeoutMs, so the time-out counts only time without progress.
        const int n =
            ::send(static_cast<SOCKET>(socket_), p, static_cast<int>(std::min<std::size_t>(length, 65536)), 0);
        if (n > 0) {
            p += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        const int code = ::WSAGetLastError();
        if (code != WSAEWOULDBLOCK) {
            lastError_ = errnoFromWin(code);
            return 0;
        }
        // A wait that ends with no event stops the send, and it returns 0.
        if (pollFor(0, timeoutMs) <= 0) {
            lastError_ = ETIMEDOUT;
            return 0;
        }
    }
    return 1;
}

int TcpSocket::waitReadable(int timeoutMs) {
    {
        std::lock_guard<std::mutex> lock(readMutex_);
        // Bytes still in buffer_ count as readable without asking the socket.
        if (next_ < have_) return 1;
    }
    if (peerClosed_) return -2;
    // Bytes already queued: the read event may have been taken by a wait in send.
    u_long queued = 0;
    if (::ioctlsocket(static_cast<SOCKET>(socket_), FIONREAD, &queued) == 0 && queued > 0) return 1;
    return pollFor(0, timeoutMs);
}

int TcpSocket::readByte(int timeoutMs) {
    std::lock_guard<std::mutex> lock(readMutex_);
    // readMutex_ is held for the whole call, so only one reader at a time uses buffer_, next_ and
    // have_.
    if (next_ < have_) return buffer_[next_++];
    if (peerClosed_) return -2;
    // A negative time-out counts as zero: recv is tried, then the wait returns at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (cancelled_) return -2;
        // recv fills as much of buffer_ as is queued; the first byte is returned, and next_ = 1
        // leaves the rest for later calls.
        const int n = ::recv(static_cast<SOCKET>(socket_), reinterpret_cast<char*>(buffer_), sizeof buffer_, 0);
        if (n > 0) {
            have_ = static_cast<std::size_t>(n);
            next_ = 1;
            return buffer_[0];
        }
        // A recv of 0 means the peer closed the connection; peerClosed_ then makes later reads and
        // waits return -2 at once.
        if (n == 0) {
            peerClosed_ = true;
            return -2;
        }
        const int code = ::WSAGetLastError();
        if (code != WSAEWOULDBLOCK) {
            lastError_ = errnoFromWin(code);
            peerClosed_ = true;
            return -2;
        }
        // A write event or a read event already taken wakes the wait without data: wait on
        // until the caller's time is up.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        const int w = pollFor(0, static_cast<int>(std::max<long long>(left, 0)));
        // A 0 from pollFor becomes -1, meaning no byte came within the time; -2 is passed through.
        if (w <= 0) return w == 0 ? -1 : -2;
    }
}

void TcpSocket::cancel() {
    cancelled_ = true;
    // The manual-reset event stays signalled, so it wakes a pollFor that is waiting now and every
    // later one, while cancelled_ stops the loops in send and readByte.
    if (cancelEvent_) ::SetEvent(h(cancelEvent_));
}
