// The Hayes modem dialler as a pure state machine: a click dials or hangs up, each tick looks at
// the carrier; what is to be written, printed and shown comes back as output, so tests drive it
// without a port. The glue (online_controller) feeds it the carrier (from the port's modem lines
// where the device has them, else from the modem's result lines) and carries out the output.
//
// States: 0 offline, 1 calling, 2 online, 3 disconnecting. Hanging up sends "+++", keeps the line
// quiet for at least 11 ticks and 1.1 s (holdingLink() is true meanwhile: the program sends
// nothing of its own, or the modem would take the escape as data), then "ATH\r"; the state goes
// to 0 when the carrier drops. A carrier lost while online, or a call that ends without one
// (BUSY, NO ANSWER, ERROR, ...), goes to 0 as well, and so does a call that has neither a carrier
// nor a result line after the dial time-out; both print the reason before the status.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue.h"

// What a line from the modem tells about the call.
enum class ModemResult { None, Connect, CallEnded };
// "CONNECT..." → Connect; "NO CARRIER", "BUSY", "NO ANSWER", "NO DIALTONE", "ERROR" → CallEnded.
ModemResult modemResultOf(std::string_view line);

struct DialerOutput {
    std::vector<std::string> writes;    // texts to send, in order (logged)
    std::vector<std::string> messages;  // message lines to print first
    std::string status;                 // new status text; empty: unchanged
};

class ModemDialer {
public:
    static constexpr int kHangupTicks = 11;
    static constexpr std::int64_t kGuardMs = 1100;
    static constexpr std::int64_t kDialTimeoutMs = 60000;

    explicit ModemDialer(const Catalogue& texts) : texts_(texts) {}

    // The Online button. ensurePortOpen opens the port when it is closed (true: open). nowMs is a
    // monotonic time.
    DialerOutput click(std::string_view phoneText, std::int64_t nowMs, const std::function<bool()>& ensurePortOpen);
    // Every tick: carrier is the carrier now; callEnded a result line ended the call since the
    // last tick, endReason that line (shown as the reason).
    DialerOutput tick(bool carrier, bool callEnded, std::int64_t nowMs, std::string_view endReason = {});
    // How long a dial may wait for the carrier or a result line (whole seconds are shown).
    void setDialTimeoutMs(std::int64_t ms) { dialTimeoutMs_ = ms; }

    int state() const { return state_; }
    // 0 unchecked (offline), 1 checked (online), 2 indeterminate (calling, disconnecting).
    int buttonState() const { return state_ == 0 ? 0 : state_ == 2 ? 1 : 2; }
    // Hanging up and "ATH" not yet sent: nothing else may be written.
    bool holdingLink() const { return state_ == 3 && countdown_ > 0; }

private:
    const Catalogue& texts_;
    int state_ = 0;
    int countdown_ = 0;
    std::int64_t escapeAtMs_ = 0;
    std::int64_t dialAtMs_ = 0;
    std::int64_t dialTimeoutMs_ = kDialTimeoutMs;
    std::string phoneText_;
};
