// One session with a board (no Qt): the link, the receive thread and the transfer thread, built
// whole by the constructor from a port description and the output and texts they print with.
//
// Who owns what: the session owns the Link (serial port or TCP socket), the Receiver (the receive
// thread cutting the board's output into lines) and the TransferThread (one transfer job at a
// time). The TermOutput and the Catalogue belong to the caller and outlive the session.
// It lives here, beside core/ and transfer/, because it joins the two; the core stays without it.
//
// Threads: the owner's thread builds the session, subscribes line handlers, opens the port and
// starts the receive thread; the handlers then run on the receive thread, jobs on the transfer
// thread. Every thread may write to the link.
//
// Order: construct -> subscribeLines (any number) -> open -> start -> ... -> stop (or destroy).
// stop asks a running transfer to end, stops and joins the receive thread, closes the TCP
// connection and the port (so a transfer blocked in a read wakes at once; the link's callbacks are
// dropped first, as their owners may be gone) and joins the transfer thread. The destructor calls
// stop; stop runs once, later calls do nothing.
//
// The port description: a serial device with its speed, a TCP host and port, or a serial device
// with a modem behind it (opened like a serial port; the dialling is the modem handler's). In
// VornTerm's port box TCP is the entry "tcp/ip", whose host comes from the network settings when
// the port is opened; a description with a host connects to it directly.
#pragma once

#include <string>

#include "core/catalogue.h"
#include "core/link.h"
#include "core/receiver.h"
#include "core/term_context.h"
#include "core/term_output.h"
#include "transfer/transfer_thread.h"

struct PortDescription {
    enum class Kind { Serial, Tcp, Modem };

    Kind kind = Kind::Serial;
    std::string device;  // Serial, Modem: the device path
    int baud = 115200;   // Serial, Modem: the speed
    std::string host;    // Tcp: host name or address; empty: the network settings decide
    int tcpPort = 0;     // Tcp: the port number

    static PortDescription serial(std::string device, int baud);
    static PortDescription modem(std::string device, int baud);
    static PortDescription tcp(std::string host, int tcpPort);
    // From VornTerm's COM and Baud settings: "tcp/ip" is TCP, anything else a serial device.
    // A baud text that is no number leaves the speed at 115200.
    static PortDescription fromSettings(const std::string& comText, const std::string& baudText);
};

struct SessionOptions {
    TermOutput& out;         // messages and the echo of received bytes
    const Catalogue& texts;  // message texts
    bool quiet = false;      // no echo, and reply waits print nothing (console programs)
};

class BoardSession {
public:
    BoardSession(const PortDescription& port, const SessionOptions& options);
    ~BoardSession();
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    // Registers a line handler with the receive thread (see receiver.h); the order values live in
    // app/line_order.h.
    void subscribeLines(int order, LineHandler handler, LineDelivery delivery);

    // Opens the described port or connects to the described host: 1 opened, 0 failed with the
    // reason printed (a failed connect's reason goes into *failure instead, when given).
    // silent: as portOpen.
    int open(bool silent = false, std::string* failure = nullptr);
    // Starts the receive thread (once; later calls do nothing).
    void start();
    // Ends the transfer and the receive thread and closes the link, in the order above.
    void stop();

    // The context the feature areas receive, filled from this session and the program's services.
    TermContext context(CommandSink* commands = nullptr, Settings* settings = nullptr,
                        const ProductIdentity* product = nullptr);

    const PortDescription& port() const { return port_; }

    Link link;
    Receiver rx;
    TransferThread transfer;

private:
    PortDescription port_;
    TermOutput& out_;
    const Catalogue& texts_;
    bool stopped_ = false;
};
