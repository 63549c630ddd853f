#include "tcp_endpoint.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn::boardsim {

bool TcpEndpoint::open(std::string& error) {
    // A second open keeps the existing listener and makes no new socket.
    if (listen_ >= 0) return true;
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // SO_REUSEADDR lets a reopen bind the same port again while sockets of the earlier connection
    // still linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port_));
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 4) != 0) {
        error = "listen on 127.0.0.1:" + std::to_string(port_) + ": " + std::strerror(errno);
        ::close(s);
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);  // when 0 was asked, keep the port picked for coming back
    listen_ = s;
    return true;
}

std::string TcpEndpoint::announcement() const { return "127.0.0.1 " + std::to_string(port_); }

bool TcpEndpoint::acceptClient() {
    if (listen_ < 0) return false;
    // The listener is nonblocking, so with nothing pending accept4 fails at once and false is
    // returned. The accepted socket is made nonblocking as well.
    int c = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) return false;
    if (client_ >= 0) {  // one client at a time
        ::close(c);
        return false;
    }
    // TCP_NODELAY sends each small paced write at once, instead of letting Nagle's algorithm hold
    // it back to coalesce with later bytes.
    int one = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    client_ = c;
    return true;
}

void TcpEndpoint::dropClient() {
    if (client_ < 0) return;
    // Unread input would make the close a reset that can destroy what the PC has not read yet.
    char buf[4096];
    // The client socket is nonblocking, so this loop stops as soon as the receive queue is empty
    // (read gives -1) or at end of file.
    while (::read(client_, buf, sizeof buf) > 0) {
    }
    ::shutdown(client_, SHUT_RDWR);
    ::close(client_);
    client_ = -1;
}

bool TcpEndpoint::clientHungUp() const {
    if (client_ < 0) return false;
    // POLLRDHUP reports the peer's half-close even while unread data remains. The zero timeout
    // makes this a check that never waits.
    pollfd p{client_, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

std::size_t TcpEndpoint::unreadByPeer() const {
    int n = 0;
    // SIOCOUTQ counts bytes still in the send queue, that is, not yet acknowledged by the peer.
    // With no client or a failed ioctl the answer is 0.
    if (client_ < 0 || ::ioctl(client_, SIOCOUTQ, &n) != 0 || n < 0) return 0;
    return static_cast<std::size_t>(n);
}

void TcpEndpoint::close() {
    dropClient();
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
}

}  // namespace vorn::boardsim
