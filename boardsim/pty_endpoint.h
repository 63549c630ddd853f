// A pseudo-terminal endpoint: the board holds the master side, the PC opens the slave device
// (or the fixed symbolic link to it). The simulator keeps its own descriptor of the slave, set to
// raw mode, so nothing is echoed back and the PC can close and reopen the device freely.
#pragma once

#include "endpoint.h"

namespace vorn::boardsim {

class PtyEndpoint : public Endpoint {
public:
    PtyEndpoint(std::string linkPath, int baud) : linkPath_(std::move(linkPath)), baud_(baud) {}
    ~PtyEndpoint() override { close(); }
    bool open(std::string& error) override;
    void close() override;
    bool isOpen() const override { return master_ >= 0; }
    std::string announcement() const override { return slavePath_; }
    int dataFd() const override { return master_; }
    std::size_t unreadByPeer() const override;
    const std::string& slavePath() const { return slavePath_; }

private:
    bool makeLink(std::string& error);
    void removeLink();

    std::string linkPath_;
    int baud_;
    std::string slavePath_;
    int master_ = -1;
    int slave_ = -1;
};

}  // namespace vorn::boardsim
