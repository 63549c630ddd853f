// TransferLink over VornTerm's Link and Receiver: what the firmware download and the upload use in
// the program (tests use an in-memory board instead).
//
// takeLink pauses the receive thread (receiverPause); giveLink resumes it. Baud changes go through
// portSetBaud with its report line.
#pragma once

#include "core/link.h"
#include "core/receiver.h"
#include "transfer/transfer_link.h"

class BoardLinkAdapter : public TransferLink {
public:
    BoardLinkAdapter(Link& link, Receiver& rx) : link_(link), rx_(rx) {}

    int write(const char* data, std::size_t length) override;
    int writeText(std::string_view text) override;
    int readByte(int timeoutMs) override;
    void pushBack(unsigned char byte) override;
    int setBaud(int baud) override;
    int baud() const override;
    bool isOpen() const override;
    bool isNetwork() const override;
    void sendCommand(std::string_view text) override;
    bool takeLink() override;
    void giveLink() override;

private:
    Link& link_;
    Receiver& rx_;
};
