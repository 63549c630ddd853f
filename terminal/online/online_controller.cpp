// Online button, TCP connect and modem glue; see online_controller.h.
#include "online/online_controller.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "app/line_order.h"
#include "core/link.h"
#include "core/receiver.h"
#include "online/phone_text.h"
#include "platform/serial_port.h"
#include "platform/tcp_socket.h"

namespace {

// The carrier from the open port's modem lines: 1, 0, or -1 (no port or no modem lines).
int portCarrier(Link& link) {
    // The shared pointer is copied under the lock and used after it, so the port stays alive for
    // the query even if the link drops it meanwhile.
    std::shared_ptr<SerialPort> port;
    {
        std::lock_guard<std::recursive_mutex> lock(link.mutex);
        port = link.port;
    }
    return port ? port->carrier() : -1;
}

}  // namespace

// Three common errors get fixed wording, other positive codes the system text, and zero or
// negative codes no reason. For example, a refused connect gives "Error: Connect <code> connection
// refused".
std::string netErrorText(const char* label, int error) {
    const char* reason = error == ECONNRESET     ? "connection reset by foreign host"
                         : error == ETIMEDOUT    ? "time out"
                         : error == ECONNREFUSED ? "connection refused"
                         : error > 0             ? std::strerror(error)
                                                 : "";
    return strFormat("Error: %s %d %s", label, error, reason);
}

OnlineController::OnlineController(TermContext& ctx) : ctx_(ctx) {}

bool OnlineController::isTcp() const { return ctx_.link->comText == "tcp/ip"; }

// The same mapping as the dialler's, but over state_, which the TCP path sets as well.
int OnlineController::buttonState() const {
    const int s = state_;
    return s == 0 ? 0 : s == 2 ? 1 : 2;
}

void OnlineController::setStatus(const std::string& text) {
    if (statusText) statusText(text);
    else
        termMessagef(*ctx_.out, "%s", text.c_str());
}

// The dialler is made here, so setDialTimeoutMs before install() does nothing. Modem lines are
// subscribed with LineDelivery::Always, and a socket closed from the far end resets the state to
// offline.
void OnlineController::install() {
    Link& link = *ctx_.link;
    dialer_ = std::make_unique<ModemDialer>(*ctx_.texts);
    link.requestConnect = [this] { requestConnect(); };
    link.onNetClosed = [this] {
        state_ = 0;
        setStatus(msgText(*ctx_.texts, "Mphoffline"));
    };
    ctx_.rx->netConnect = [this] { netConnect(); };
    ctx_.rx->subscribeLines(
        line_order::kModem, [this](const std::string& line) { modemLine(line); }, LineDelivery::Always);
}

// The phone text is taken here, on the caller's thread, and read by netConnect on the receive
// thread, hence phoneMutex_. A connect already under way makes this a no-op.
void OnlineController::requestConnect() {
    Link& link = *ctx_.link;
    if (link.netConnecting) return;  // one connect at a time
    {
        std::lock_guard<std::mutex> lock(phoneMutex_);
        connectText_ = phoneText ? phoneText().substr(0, 100) : std::string();
    }
    link.netCancel = false;
    link.netConnecting = true;
    state_ = 1;
    ctx_.rx->connectRequest = true;
}

void OnlineController::netConnect() {
    Link& link = *ctx_.link;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(phoneMutex_);
        text = connectText_;
    }
    // Resets the state and the connecting flag; an empty message prints nothing, used for a
    // cancelled connect.
    auto fail = [&](const std::string& message) {
        if (!message.empty()) termMessagef(*ctx_.out, "%s", message.c_str());
        state_ = 0;
        link.netConnecting = false;
    };
    auto address = phoneAddressParse(text);
    if (!address) {
        fail(msgText(*ctx_.texts, "MerSform"));
        return;
    }
    // Any open socket is closed before the new connect.
    if (netIsConnected(link)) netClose(link);
    state_ = 1;
    setStatus(strFormat("%s %s %d", msgText(*ctx_.texts, "Mphcall").c_str(), address->host.c_str(), address->port));
    int error = 0;
    // Blocks for up to kConnectTimeoutMs and watches netCancel, so a shutdown can stop it.
    std::unique_ptr<TcpSocket> socket =
        TcpSocket::connect(address->host, address->port, kConnectTimeoutMs, &error, &link.netCancel);
    // A cancel that came as the connect succeeded still counts: the socket is dropped and the
    // error becomes ECANCELED.
    if (socket && link.netCancel) {
        socket.reset();
        error = ECANCELED;
    }
    if (!socket) {
        // A cancel is silent; a negative error means the host could not be resolved; positive
        // codes go through netErrorText.
        if (error == ECANCELED) fail("");
        else if (error < 0)
            fail(strFormat("Error: Address %s", address->host.c_str()));
        else
            fail(netErrorText("Connect", error));
        setStatus(msgText(*ctx_.texts, "Mphoffline"));
        return;
    }
    linkAttachSocket(link, std::shared_ptr<TcpSocket>(std::move(socket)));
    state_ = 2;
    link.netConnecting = false;
    setStatus(strFormat("%s %s %d", msgText(*ctx_.texts, "Mphonline").c_str(), address->host.c_str(), address->port));
    // The cancel flag can be set after the socket is attached, so it is checked once more here.
    if (link.netCancel) netClose(link);  // cancelled while the socket was handed over
}

// Runs on the receive thread. Lines are ignored for TCP and while offline. The reason is stored
// before callEnded_ is set, so step() finds it once it sees the flag.
void OnlineController::modemLine(const std::string& line) {
    if (isTcp() || state_ == 0) return;
    switch (modemResultOf(line)) {
    case ModemResult::Connect:
        lineCarrier_ = true;
        break;
    case ModemResult::CallEnded: {
        std::lock_guard<std::mutex> lock(phoneMutex_);
        endReason_ = line;
        lineCarrier_ = false;
        callEnded_ = true;
        break;
    }
    case ModemResult::None:
        break;
    }
}

void OnlineController::apply(const DialerOutput& out) {
    Link& link = *ctx_.link;
    // The new state first: the modem may answer a dial before the write below returns, and the
    // receive thread drops result lines while the state still says offline.
    state_ = dialer_->state();
    for (const auto& m : out.messages) termMessagef(*ctx_.out, "%s", m.c_str());
    if (!out.writes.empty()) {
        // The dialler's own writes, such as "+++" and "ATH\r", must pass a hold set by the last
        // step.
        link.holdWrites = false;  // the dialler's own writes pass
        for (const auto& w : out.writes) linkWriteText(link, w);
    }
    // Re-armed after the writes: while the dialler holds the link, nothing else may be written.
    link.holdWrites = dialer_->holdingLink();
    if (!out.status.empty()) setStatus(out.status);
}

// For TCP only a click matters: it closes when not offline, and otherwise asks the receive thread
// to connect. A modem port ticks the dialler on every call, right after a click as well.
void OnlineController::step(bool click, std::int64_t nowMs) {
    Link& link = *ctx_.link;
    if (isTcp()) {
        if (!click) return;
        if (state_ != 0) {
            // Only a close result of 0 sets offline here.
            if (netClose(link) == 0) state_ = 0;  // nothing was open any more
        } else {
            requestConnect();
        }
        return;
    }
    if (click) {
        if (dialer_->state() == 0) {
            // Only a click from offline clears the flags; a hang-up click keeps them.
            lineCarrier_ = false;  // a new call: forget the last one's result lines
            callEnded_ = false;
        }
        // The callback opens a closed port and reports whether it is open afterwards.
        apply(dialer_->click(phoneText ? phoneText() : std::string(), nowMs, [&link] {
            if (!linkIsOpen(link)) portOpen(link, false);
            return linkIsOpen(link);
        }));
    }
    const int fromLines = portCarrier(link);
    // The port's modem lines win when it has them (0 or 1); only -1 falls back to the CONNECT and
    // end lines.
    const bool carrier = fromLines < 0 ? lineCarrier_.load() : fromLines == 1;
    // exchange consumes the flag, so one end line ends at most one call.
    const bool ended = callEnded_.exchange(false);
    std::string reason;
    if (ended) {
        std::lock_guard<std::mutex> lock(phoneMutex_);
        reason = endReason_;
    }
    apply(dialer_->tick(carrier, ended, nowMs, reason));
}

void OnlineController::shutdown() {
    Link& link = *ctx_.link;
    // The hold is lifted first so the close is not held back.
    link.holdWrites = false;
    netClose(link);
}
