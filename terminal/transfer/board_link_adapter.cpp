/*
 * Forwards each TransferLink call to the free functions on the shared Link and Receiver, so the
 * transfers reach the board's port through one interface.
 */
#include "transfer/board_link_adapter.h"

#include <mutex>
#include <string>

int BoardLinkAdapter::write(const char* data, std::size_t length) {
    // A zero-length write reports success without touching the link.
    if (length == 0) return 1;
    return linkWrite(link_, data, length);
}

int BoardLinkAdapter::writeText(std::string_view text) { return linkWriteText(link_, text); }

int BoardLinkAdapter::readByte(int timeoutMs) { return linkReadByte(link_, timeoutMs); }

void BoardLinkAdapter::pushBack(unsigned char byte) { portPushBack(link_, byte); }

int BoardLinkAdapter::setBaud(int baud) { return portSetBaud(link_, baud, true); }

int BoardLinkAdapter::baud() const { return link_.currentBaud.load(); }

// A hung-up port counts as gone at once: a running transfer ends without waiting for the watchdog.
bool BoardLinkAdapter::isOpen() const { return linkIsOpen(link_) && !linkHungUp(link_); }

bool BoardLinkAdapter::isNetwork() const {
    std::lock_guard lock(link_.mutex);
    // comText is read under the link's own mutex.
    return link_.comText == "tcp/ip";
}

// The :: picks the free sendCommand on the receiver, not this member.
void BoardLinkAdapter::sendCommand(std::string_view text) { ::sendCommand(rx_, text); }

bool BoardLinkAdapter::takeLink() { return receiverPause(rx_); }

void BoardLinkAdapter::giveLink() { receiverResume(rx_); }
