// A loopback TCP endpoint: listens on 127.0.0.1 only, serves one client at a time (a second
// client is accepted and closed at once). Vanishing closes the client and the listening socket;
// coming back listens on the same port again.
#pragma once

#include "endpoint.h"

namespace vorn::boardsim {

class TcpEndpoint : public Endpoint {
public:
    explicit TcpEndpoint(int port) : port_(port) {}
    ~TcpEndpoint() override { close(); }
    bool open(std::string& error) override;
    void close() override;
    bool isOpen() const override { return listen_ >= 0; }
    std::string announcement() const override;
    int dataFd() const override { return client_; }
    int listenFd() const override { return listen_; }
    bool acceptClient() override;
    void dropClient() override;
    bool clientHungUp() const override;
    std::size_t unreadByPeer() const override;
    int port() const { return port_; }

private:
    int port_;
    int listen_ = -1;
    int client_ = -1;
};

}  // namespace vorn::boardsim
