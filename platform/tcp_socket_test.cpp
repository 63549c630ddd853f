// TCP socket against a loopback listener.
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Listener {
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 1);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
    int fd;
    int port;
};

TEST(TcpSocket, SendReadAndPeerClose) {
    Listener l;
    int err = 0;
    auto sock = TcpSocket::connect("127.0.0.1", l.port, 5000, &err);
    ASSERT_TRUE(sock) << err;
    int peer = ::accept(l.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    // Nothing has been sent yet, so a zero wait gives -1.
    EXPECT_EQ(sock->readByte(0), -1);
    ASSERT_EQ(sock->send("conf\n", 5), 1);
    char buf[16] = {};
    EXPECT_EQ(::recv(peer, buf, sizeof buf, 0), 5);
    EXPECT_STREQ(buf, "conf\n");

    // NUL and 0xff must come back as 0 and 255. The first read may wait for the data to arrive;
    // the rest come from the buffer with zero waits.
    ASSERT_EQ(::send(peer, "Ok\n\0\xff", 5, 0), 5);
    EXPECT_EQ(sock->readByte(5000), 'O');
    EXPECT_EQ(sock->readByte(0), 'k');
    EXPECT_EQ(sock->readByte(0), '\n');
    EXPECT_EQ(sock->readByte(0), 0);
    EXPECT_EQ(sock->readByte(0), 255);
    EXPECT_EQ(sock->readByte(0), -1);
    ::close(peer);
    // Closing the accepted socket makes recv return 0, so the read gives -2 and peerClosed becomes
    // true.
    EXPECT_EQ(sock->readByte(5000), -2);
    EXPECT_TRUE(sock->peerClosed());
}

TEST(TcpSocket, RefusedConnectionGivesItsError) {
    // The listener closes when the block ends, so nothing is listening on its port and the connect
    // is refused.
    int port;
    {
        Listener l;
        port = l.port;
    }
    int err = 0;
    EXPECT_FALSE(TcpSocket::connect("127.0.0.1", port, 5000, &err));
    EXPECT_EQ(err, ECONNREFUSED);
}

}  // namespace
