// The receiving side of XMODEM-CRC as the ROM monitor's "S" command runs it: "C" is sent at once
// and then every second until the first block starts (ten times at most, then the transfer is
// given up); each block is SOH, block number, its complement, 128 data bytes and the CRC-16
// (high byte first). A good block in sequence is stored and answered ACK; a bad complement or CRC
// gets NAK and is expected again; a repeat of the previous block is answered ACK and not stored;
// a block out of sequence cancels the transfer (CAN CAN). EOT is answered ACK and ends it.
// A block that stalls for a second is dropped and answered NAK.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vorn::boardsim {

inline constexpr char kSoh = 0x01, kEot = 0x04, kAck = 0x06, kNak = 0x15, kCan = 0x18;
inline constexpr std::size_t kXmodemBlockData = 128;
inline constexpr std::int64_t kXmodemRetryMs = 1000;
inline constexpr int kXmodemMaxInvites = 10;

struct XmodemReceiver {
    enum class State { Waiting, InBlock, Done, Failed } state = State::Done;
    std::uint32_t address = 0;  // where the next good block goes
    std::uint8_t expected = 1;  // number of the next block
    bool started = false;       // a block has begun since the start
    bool invite = true;         // sends "C" (a fault option turns it off)
    int invitesSent = 0;
    std::string block;  // bytes of the block being received, SOH excluded
    std::int64_t lastActivityMs = 0;
    std::int64_t nextInviteMs = 0;
    long blocksSeen = 0;    // whole blocks received (good or not)
    long refuseBlock = -1;  // fault: this block (counted from 1 by blocksSeen) gets NAK once
};

// Starts a transfer to `address`; returns what goes on the line at once ("C", or nothing).
std::string xmodemStart(XmodemReceiver& rx, std::uint32_t address, std::int64_t nowMs);

// Where a good block's data goes.
using XmodemStore = std::function<void(std::uint32_t address, std::string_view data)>;

// Takes received bytes up to the end of the transfer; `consumed` tells how many were taken.
// Returns the answers to send.
std::string xmodemReceive(XmodemReceiver& rx, std::string_view bytes, std::int64_t nowMs, std::size_t& consumed,
                          const XmodemStore& store);

// Time passes: invitations, a stalled block, a transfer given up. Returns what to send.
std::string xmodemTick(XmodemReceiver& rx, std::int64_t nowMs);

// When xmodemTick next has something to do; -1 when never.
std::int64_t xmodemNextWakeMs(const XmodemReceiver& rx);

inline bool xmodemRunning(const XmodemReceiver& rx) {
    return rx.state == XmodemReceiver::State::Waiting || rx.state == XmodemReceiver::State::InBlock;
}

}  // namespace vorn::boardsim
