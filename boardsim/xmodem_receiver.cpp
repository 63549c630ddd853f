/*
 * Runs the XMODEM-CRC receive state machine on a caller-owned XmodemReceiver, with time passed in
 * as milliseconds, so it needs no clock or thread of its own. xmodemStart resets the state and
 * sends the first invitation through xmodemTick. xmodemReceive gathers each block after SOH and
 * has finishBlock judge it. xmodemTick handles invitations, stalled blocks and giving up, and
 * xmodemNextWakeMs tells the caller when to tick next. Every function returns the bytes to put on
 * the line rather than writing them.
 */
#include "xmodem_receiver.h"

#include "platform/crc16_xmodem.h"

#include <algorithm>

namespace vorn::boardsim {

namespace {

// With 128 data bytes, the rest of a block after SOH is 132 bytes.
constexpr std::size_t kBlockRest = 2 + kXmodemBlockData + 2;  // number, complement, data, CRC
// 10 × 1000 = 10000 ms with no byte at all, once a block has begun, fails the transfer.
constexpr std::int64_t kGiveUpMs = 10 * kXmodemRetryMs;       // silence between blocks

// The state returns to Waiting first, so every outcome except an out-of-sequence block leaves the
// receiver ready for the next SOH.
std::string finishBlock(XmodemReceiver& rx, const XmodemStore& store) {
    rx.state = XmodemReceiver::State::Waiting;
    ++rx.blocksSeen;
    const auto number = static_cast<std::uint8_t>(rx.block[0]);
    const auto complement = static_cast<std::uint8_t>(rx.block[1]);
    std::string_view data = std::string_view(rx.block).substr(2, kXmodemBlockData);
    const std::uint16_t crc =
        static_cast<std::uint16_t>(static_cast<std::uint8_t>(rx.block[2 + kXmodemBlockData]) << 8 |
                                   static_cast<std::uint8_t>(rx.block[3 + kXmodemBlockData]));
    // A correct complement makes the 8-bit sum wrap to 0xFF, for example 0x02 + 0xFD. A damaged
    // block is refused, and the expected number stays unchanged.
    if (static_cast<std::uint8_t>(number + complement) != 0xFF || crc16Xmodem(data) != crc) return std::string(1, kNak);
    // The uint8_t cast keeps this right across the wrap: after block 255, expected is 0, and a
    // repeat of 255 matches 0 - 1 = 255.
    if (number == static_cast<std::uint8_t>(rx.expected - 1)) return std::string(1, kAck);  // a repeat
    if (number != rx.expected) {
        rx.state = XmodemReceiver::State::Failed;
        return std::string(2, kCan);
    }
    // blocksSeen counts every whole block, bad ones included. The refused arrival is answered
    // before anything is stored, and its resend has a higher count, so it is accepted.
    if (rx.blocksSeen == rx.refuseBlock) return std::string(1, kNak);
    if (store) store(rx.address, data);
    rx.address += kXmodemBlockData;
    ++rx.expected;
    return std::string(1, kAck);
}

}  // namespace

std::string xmodemStart(XmodemReceiver& rx, std::uint32_t address, std::int64_t nowMs) {
    rx.state = XmodemReceiver::State::Waiting;
    rx.address = address;
    rx.expected = 1;
    rx.started = false;
    rx.invitesSent = 0;
    rx.block.clear();
    rx.lastActivityMs = nowMs;
    rx.nextInviteMs = nowMs;
    // Because nextInviteMs equals nowMs, this tick sends the first "C" at once when invite is on,
    // and counts it.
    return xmodemTick(rx, nowMs);
}

std::string xmodemReceive(XmodemReceiver& rx, std::string_view bytes, std::int64_t nowMs, std::size_t& consumed,
                          const XmodemStore& store) {
    std::string out;
    std::size_t i = 0;
    // Any received byte, noise included, restarts the silence timers.
    if (!bytes.empty()) rx.lastActivityMs = nowMs;
    // Stops at the end of the transfer; bytes after it stay unconsumed for the caller.
    while (i < bytes.size() && xmodemRunning(rx)) {
        if (rx.state == XmodemReceiver::State::InBlock) {
            // Takes only what the current block still needs, so a block split across calls is
            // completed here and any bytes after it are parsed as the next frame.
            std::size_t n = std::min(kBlockRest - rx.block.size(), bytes.size() - i);
            rx.block.append(bytes.substr(i, n));
            i += n;
            if (rx.block.size() == kBlockRest) out += finishBlock(rx, store);
            continue;
        }
        char c = bytes[i++];
        if (c == kSoh) {
            rx.state = XmodemReceiver::State::InBlock;
            rx.started = true;
            rx.block.clear();
        } else if (c == kEot && rx.started) {
            rx.state = XmodemReceiver::State::Done;
            out += kAck;
        } else if (c == kCan) {
            rx.state = XmodemReceiver::State::Failed;
        }
        // Anything else between blocks is line noise and skipped.
    }
    consumed = i;
    return out;
}

std::string xmodemTick(XmodemReceiver& rx, std::int64_t nowMs) {
    std::string out;
    // This is checked before Waiting is handled, so a dropped block goes back to Waiting with
    // started set and its give-up timer counting from now.
    if (rx.state == XmodemReceiver::State::InBlock && nowMs - rx.lastActivityMs >= kXmodemRetryMs) {
        rx.state = XmodemReceiver::State::Waiting;  // a stalled block: drop it and ask again
        rx.block.clear();
        rx.lastActivityMs = nowMs;
        out += kNak;
    }
    if (rx.state != XmodemReceiver::State::Waiting) return out;
    if (!rx.started) {
        if (nowMs < rx.nextInviteMs) return out;
        // Starting at 1000 sends invite 1, and ticks at 2000 to 10000 send invites 2 to 10. The
        // tick at 11000 finds 10 already sent and fails without sending anything.
        if (rx.invitesSent >= kXmodemMaxInvites) {
            rx.state = XmodemReceiver::State::Failed;
            return out;
        }
        ++rx.invitesSent;
        rx.nextInviteMs = nowMs + kXmodemRetryMs;
        // With invite off, the count and timing still advance, so the transfer still gives up
        // after ten invitation periods.
        if (rx.invite) out += 'C';
    } else if (nowMs - rx.lastActivityMs >= kGiveUpMs) {
        rx.state = XmodemReceiver::State::Failed;
    }
    return out;
}

std::int64_t xmodemNextWakeMs(const XmodemReceiver& rx) {
    switch (rx.state) {
    case XmodemReceiver::State::InBlock:
        return rx.lastActivityMs + kXmodemRetryMs;
    case XmodemReceiver::State::Waiting:
        // Before any block the next wake is the next invitation; after one has begun, it is the
        // give-up time.
        return rx.started ? rx.lastActivityMs + kGiveUpMs : rx.nextInviteMs;
    default:
        return -1;
    }
}

}  // namespace vorn::boardsim
