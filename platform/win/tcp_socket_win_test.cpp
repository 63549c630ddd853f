// The Winsock TCP socket against a listener in the test: bytes both ways, a refused port, a peer
// that closes, and a cancel that wakes a waiting reader.
#include "platform/tcp_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cerrno>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A listening socket on a free loopback port.
struct Listener {
    Listener() {
        // Winsock must be started before socket() works in the process, so the listener starts it
        // itself and each test can build one before anything else.
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // Value-initialised, so sin_port stays 0 and bind lets the system pick a free port;
        // getsockname then reads that port back.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        int len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() {
        // peer is INVALID_SOCKET until accept succeeds, and a test that closes it by hand resets
        // it, so the destructor closes each handle once.
        if (peer != INVALID_SOCKET) ::closesocket(peer);
        ::closesocket(fd);
    }
    SOCKET accept() {
        peer = ::accept(fd, nullptr, nullptr);
        return peer;
    }
    SOCKET fd = INVALID_SOCKET;
    SOCKET peer = INVALID_SOCKET;
    int port = 0;
};

TEST(TcpSocketWin, BytesGoBothWaysAndThePeerClosing) {
    Listener server;
    int err = 0;
    auto sock = TcpSocket::connect("127.0.0.1", server.port, 5000, &err);
    ASSERT_TRUE(sock) << err;
    SOCKET peer = server.accept();
    ASSERT_NE(peer, INVALID_SOCKET);
    // The test expects 1 from send, not the byte count 5.
    ASSERT_EQ(sock->send("ver\r\n", 5), 1);
    char got[8] = {};
    int n = 0;
    // recv may hand over fewer bytes than asked, so the loop gathers until all five have arrived;
    // a zero or negative result fails at once.
    while (n < 5) {
        const int r = ::recv(peer, got + n, 5 - n, 0);
        ASSERT_GT(r, 0);
        n += r;
    }
    EXPECT_EQ(std::string(got, 5), "ver\r\n");
    // With nothing sent yet, a zero timeout gives -1, a value apart from the -2 that comes once
    // the peer has closed.
    EXPECT_EQ(sock->readByte(0), -1);
    EXPECT_EQ(sock->waitReadable(100), 0);
    ::send(peer, "Ok\xff", 3, 0);
    EXPECT_EQ(sock->waitReadable(5000), 1);
    EXPECT_EQ(sock->readByte(5000), 'O');
    EXPECT_EQ(sock->readByte(5000), 'k');
    // 0xff comes back as 255, not -1: bytes are returned unsigned, so the negative values stay
    // free for no data and closed.
    EXPECT_EQ(sock->readByte(5000), 0xff);
    ::closesocket(peer);
    server.peer = INVALID_SOCKET;
    EXPECT_EQ(sock->readByte(5000), -2);
    EXPECT_TRUE(sock->peerClosed());
}

TEST(TcpSocketWin, RefusedAndUnresolvedAreTold) {
    int port = 0;
    {
        Listener closed;  // a port that was free a moment ago and has no listener now
        port = closed.port;
    }
    int err = 0;
    EXPECT_FALSE(TcpSocket::connect("127.0.0.1", port, 5000, &err));
    EXPECT_EQ(err, ECONNREFUSED);
    err = 0;
    EXPECT_FALSE(TcpSocket::connect("no-such-host.invalid", 80, 5000, &err));
    EXPECT_LT(err, 0);  // a resolver code, negated
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(TcpSocket::connect("127.0.0.1", port, 5000, &err, &cancel));
    EXPECT_EQ(err, ECANCELED);
}

TEST(TcpSocketWin, CancelWakesAWaitingReader) {
    Listener server;
    int err = 0;
    auto sock = TcpSocket::connect("127.0.0.1", server.port, 5000, &err);
    ASSERT_TRUE(sock) << err;
    server.accept();
    int result = 0;
    // The reader blocks for up to 60 s; the 200 ms sleep lets it start waiting before cancel() is
    // called.
    std::thread reader([&] { result = sock->readByte(60000); });
    ::Sleep(200);
    const DWORD t0 = ::GetTickCount();
    sock->cancel();
    reader.join();
    EXPECT_EQ(result, -2);
    EXPECT_LT(::GetTickCount() - t0, 30000u);
}

}  // namespace
