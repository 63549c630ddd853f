// The link as the transfers use it: counted writes, logged texts, byte reads with a time-out, baud
// changes, and taking the link from the receive thread.
//
// The firmware download and the upload speak to the board only through this interface.
// BoardLinkAdapter (board_link_adapter.h) implements it over VornTerm's Link and Receiver; tests
// implement it with an in-memory board. Results follow the house rule: 1 success, 0 failure; reads
// 0..255, -1 nothing in time, -2 closed.
#pragma once

#include <cstddef>
#include <string_view>

class TransferLink {
public:
    virtual ~TransferLink() = default;
    virtual int write(const char* data, std::size_t length) = 0;  // counted bytes, not logged
    virtual int writeText(std::string_view text) = 0;             // a text, logged
    virtual int readByte(int timeoutMs) = 0;
    virtual void pushBack(unsigned char byte) = 0;  // returned first by the next read
    // Switch the port's speed (with its report line). Returns the previous baud, or -1.
    virtual int setBaud(int baud) = 0;
    virtual int baud() const = 0;
    virtual bool isOpen() const = 0;     // false once the port hung up
    virtual bool isNetwork() const = 0;  // TCP link: no speed changes
    // Print the text as a message line and write it with "\n" (logged).
    virtual void sendCommand(std::string_view text) = 0;
    // Take the link from the receive thread (it stops reading); false when it did not stop in time.
    virtual bool takeLink() = 0;
    virtual void giveLink() = 0;
};

// Holds the link for a scope: taken on construction (when asked), given back on destruction.
class TakenLink {
public:
    explicit TakenLink(TransferLink& link) : link_(link), taken_(link.takeLink()) {}
    ~TakenLink() { link_.giveLink(); }
    bool taken() const { return taken_; }
    TakenLink(const TakenLink&) = delete;
    TakenLink& operator=(const TakenLink&) = delete;

private:
    TransferLink& link_;
    bool taken_;
};
