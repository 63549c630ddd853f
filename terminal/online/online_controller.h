// The Online button's logic for both ways of reaching a remote board, without any window:
// "tcp/ip" connects a socket to the gateway named by the phone text (on the receive thread, so
// the GUI never waits in a connect), any other port dials a Hayes modem (ModemDialer).
//
// install() wires the link and the receiver: the link's requestConnect (Online and Open), the
// receive thread's netConnect, the modem result lines, and the socket's close. step() is the
// Online button (click true) and the tick (click false) on the GUI thread. The connection state
// is one atomic word that both threads write and the button reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/term_context.h"
#include "online/modem_dialer.h"

class OnlineController {
public:
    static constexpr int kConnectTimeoutMs = 10000;

    explicit OnlineController(TermContext& ctx);

    // Text of the phone field (GUI thread) and the status field (any thread). Set before use.
    std::function<std::string()> phoneText;
    std::function<void(const std::string& text)> statusText;

    // Sets the link's and the receiver's hooks. Call once, before the receive thread starts.
    void install();
    // The Online button (click) or the tick (no click). nowMs: a monotonic time.
    void step(bool click, std::int64_t nowMs);
    // A line from the board or the modem (receive thread).
    void modemLine(const std::string& line);
    // The TCP connect (receive thread).
    void netConnect();
    // Window close: cancel a connect, close the socket.
    void shutdown();

    // 0 offline, 1 calling, 2 online, 3 disconnecting.
    int state() const { return state_; }
    // 0 unchecked, 1 checked, 2 indeterminate.
    int buttonState() const;
    bool isTcp() const;
    // The modem dial's time-out (60 s unless a test shortens it). Call after install().
    void setDialTimeoutMs(std::int64_t ms) {
        if (dialer_) dialer_->setDialTimeoutMs(ms);
    }

private:
    void requestConnect();
    void apply(const DialerOutput& out);
    void setStatus(const std::string& text);

    TermContext& ctx_;
    std::unique_ptr<ModemDialer> dialer_;  // made by install (the context is filled by then)
    std::atomic<int> state_{0};
    std::atomic<bool> lineCarrier_{false};
    std::atomic<bool> callEnded_{false};
    std::mutex phoneMutex_;
    std::string endReason_;    // the result line that ended the call (under phoneMutex_)
    std::string connectText_;  // phone text taken when the connect was requested
};

// "Error: %s %d %s" with the label, the error code and its reason.
std::string netErrorText(const char* label, int error);
