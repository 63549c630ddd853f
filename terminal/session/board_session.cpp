// The board session's construction, opening and orderly stop; see board_session.h.
#include "session/board_session.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/tcp_socket.h"

namespace {

// Time allowed for a TCP connect, in milliseconds.
constexpr int kConnectTimeoutMs = 5000;
constexpr const char* kTcpPortText = "tcp/ip";  // the port box's TCP entry

}  // namespace

PortDescription PortDescription::serial(std::string device, int baud) {
    PortDescription d;
    d.kind = Kind::Serial;
    d.device = std::move(device);
    d.baud = baud;
    return d;
}

PortDescription PortDescription::modem(std::string device, int baud) {
    // A modem is a serial port with the same device and baud but a different kind.
    PortDescription d = serial(std::move(device), baud);
    d.kind = Kind::Modem;
    return d;
}

PortDescription PortDescription::tcp(std::string host, int tcpPort) {
    PortDescription d;
    d.kind = Kind::Tcp;
    d.host = std::move(host);
    d.tcpPort = tcpPort;
    return d;
}

PortDescription PortDescription::fromSettings(const std::string& comText, const std::string& baudText) {
    // The TCP entry yields a TCP port with no host and port 0, and open then takes the portOpen
    // path for it.
    if (comText == kTcpPortText) return tcp({}, 0);
    // 115200 is kept when the baud text is not a number or is not positive. "9600" gives 9600,
    // "abc" or "0" give 115200, and text after the digits is ignored, so "9600x" gives 9600.
    PortDescription d = serial(comText, 115200);
    int baud = 0;
    const auto [end, error] = std::from_chars(baudText.data(), baudText.data() + baudText.size(), baud);
    if (error == std::errc() && end != baudText.data() && baud > 0) d.baud = baud;
    return d;
}

BoardSession::BoardSession(const PortDescription& port, const SessionOptions& options)
    : link(options.out, options.texts), rx(link, options.out, options.texts), port_(port), out_(options.out),
      texts_(options.texts) {
    // The link keeps the port as the settings' text, and a TCP session stores only the TCP entry.
    if (port.kind == PortDescription::Kind::Tcp) {
        link.comText = kTcpPortText;
    } else {
        link.comText = port.device;
        link.baudText = std::to_string(port.baud);
        link.currentBaud = port.baud;
    }
    rx.quiet = options.quiet;
}

BoardSession::~BoardSession() { stop(); }

void BoardSession::subscribeLines(int order, LineHandler handler, LineDelivery delivery) {
    rx.subscribeLines(order, std::move(handler), delivery);
}

int BoardSession::open(bool silent, std::string* failure) {
    // Serial ports, modems and a TCP session without a host go through portOpen and return its
    // result.
    if (port_.kind != PortDescription::Kind::Tcp || port_.host.empty()) return portOpen(link, silent);
    int error = 0;
    std::shared_ptr<TcpSocket> socket = TcpSocket::connect(port_.host, port_.tcpPort, kConnectTimeoutMs, &error);
    if (!socket) {
        // A positive error is a system error code; otherwise the host name lookup failed.
        const char* reason = error > 0 ? std::strerror(error) : "host name not found";
        const std::string text =
            strFormat("%s %s:%d: %s", msgText(texts_, "MerOp").c_str(), port_.host.c_str(), port_.tcpPort, reason);
        // When failure is given the caller receives the message; otherwise it is printed to the
        // terminal.
        if (failure) *failure = text;
        else
            out_.termMessage(text);
        return 0;
    }
    linkAttachSocket(link, std::move(socket));
    return 1;
}

void BoardSession::start() {
    // Once stopped, the receiver is not started again.
    if (!stopped_) receiverStart(rx);
}

void BoardSession::stop() {
    // stopped_ makes stop run only once, so the destructor does nothing more after an explicit
    // stop.
    if (stopped_) return;
    stopped_ = true;
    // The transfer is asked to stop first and joined only at the end, after the receiver, network
    // and port are closed.
    transferRequestStop(transfer);
    receiverStop(rx);
    // The link's callbacks belong to features that may be gone by now: the close calls none.
    link.onOpenChanged = nullptr;
    link.onBaudChanged = nullptr;
    link.onNetClosed = nullptr;
    link.requestConnect = nullptr;
    netClose(link);
    // The port is closed only while it is still open.
    if (linkIsOpen(link)) portClose(link);
    transferJoin(transfer);
}

// The context holds pointers to this session's members and must not be used after the session is
// destroyed.
TermContext BoardSession::context(CommandSink* commands, Settings* settings, const ProductIdentity* product) {
    TermContext ctx;
    ctx.out = &out_;
    ctx.texts = &texts_;
    ctx.link = &link;
    ctx.rx = &rx;
    ctx.commands = commands;
    ctx.transfer = &transfer;
    ctx.settings = settings;
    ctx.product = product;
    return ctx;
}
