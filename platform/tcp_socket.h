// A TCP stream socket to the board's gateway: connect with a time-out, send, and read one byte
// with a time-out from a small receive buffer. cancel() wakes a reader so that the socket can be
// released while another thread waits in it.
// On Windows (platform/win/tcp_socket_win.cpp) the socket is a Winsock one: waits use an event bound
// to the socket's network events together with a cancel event; errors are given as errno values.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

class TcpSocket {
public:
    // Connect to host:port within timeoutMs. nullptr on failure, with errno in *error
    // (ETIMEDOUT, ECONNREFUSED, EHOSTUNREACH, or an EAI_ code negated for a name that did not resolve).
    // When cancel is given and becomes true, the wait ends within about 50 ms with ECANCELED.
    static std::unique_ptr<TcpSocket> connect(const std::string& host, int port, int timeoutMs, int* error,
                                              const std::atomic<bool>* cancel = nullptr);
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Send all bytes. 1 sent, 0 failed (lastError tells).
    int send(const void* data, std::size_t length, int timeoutMs = 5000);
    // 0..255; -1 nothing within timeoutMs; -2 the peer closed, an error, or cancelled.
    int readByte(int timeoutMs);
    // 1 data waiting, 0 nothing within timeoutMs, -2 closed, error or cancelled.
    int waitReadable(int timeoutMs);

    void cancel();
    bool peerClosed() const { return peerClosed_; }
    int lastError() const { return lastError_; }

private:
    TcpSocket() = default;
    int pollFor(short events, int timeoutMs);

#ifdef _WIN32
    unsigned long long socket_ = ~0ull;  // SOCKET
    void* netEvent_ = nullptr;           // signalled by the socket's network events
    void* cancelEvent_ = nullptr;        // manual-reset, set by cancel()
#endif
    int fd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::mutex readMutex_;
    unsigned char buffer_[1000];
    std::size_t have_ = 0;
    std::size_t next_ = 0;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> peerClosed_{false};
    std::atomic<int> lastError_{0};
};
