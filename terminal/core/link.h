// The link to the board: the serial port (or, later, a TCP socket) behind a few operations that
// every other module uses without caring which one is open.
//
// One Link per program (tests make their own). The GUI thread opens, closes and changes the baud;
// the receive thread and the transfer thread read; every thread writes. An internal mutex keeps a
// read or write from using a port that another thread is closing or reconfiguring: readers and
// writers hold a shared reference to the port, and closing cancels their waits before releasing it.
// Messages go to the TermOutput; texts come from the Catalogue. Results follow the house rule:
// 1 success, 0 failure; byte reads 0..255, -1 nothing in time, -2 port closed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"
#include "term_output.h"

class SerialPort;  // platform/serial_port.h
class TcpSocket;   // platform/tcp_socket.h

struct Link {
    // Messages go to out, in the texts of the catalogue; both outlive the link.
    Link(TermOutput& out, const Catalogue& texts);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    TermOutput* const out;         // where messages go
    const Catalogue* const texts;  // message texts

    std::string comText;   // setting COM: device path of the chosen port, or "tcp/ip"
    std::string baudText;  // setting Baud
    std::atomic<int> currentBaud{115200};

    // Called on the GUI thread when the port opens or closes (port controls, terminal writable).
    // Optional.
    std::function<void(bool open)> onOpenChanged;
    // Called after portSetBaud changed the rate (the baud box shows it). Any thread. Optional.
    std::function<void(int baud)> onBaudChanged;
    // portOpen with the COM text "tcp/ip" asks for a TCP connection through this. Optional.
    std::function<void()> requestConnect;
    // A TCP connect is requested or running; netClose then cancels it (sets netCancel) and
    // returns 1. The connecting side clears netConnecting when it is done.
    std::atomic<bool> netConnecting{false};
    std::atomic<bool> netCancel{false};
    // Called (any thread) after netClose closed a connected socket. Optional.
    std::function<void()> onNetClosed;
    // While set, linkWrite sends nothing and returns 0 (a modem hang-up keeps its guard time).
    std::atomic<bool> holdWrites{false};
    // Counts the opens of a port or socket: after a new open another board may be on the link.
    std::atomic<std::uint64_t> openCount{0};

    // --- internal state, guarded by mutex ---
    mutable std::recursive_mutex mutex;
    std::shared_ptr<SerialPort> port;
    std::shared_ptr<TcpSocket> socket;  // connected TCP link, if any (used before the port)
    std::mutex writeMutex;              // one writer at a time, so lines never interleave
    std::string deviceName;             // device of the last open attempt (the watchdog probes it)
    bool pushedBackValid = false;       // a pushed-back byte is waiting (zero is a valid byte)
    unsigned char pushedBack = 0;
    std::atomic<bool> lost{false};  // the watchdog saw the open port vanish
};

// Write data. length 0: data is a text, logged with '>' first. Counted writes are not logged.
// Nothing open: prints MerNoOp and returns 0.
int linkWrite(Link& link, const char* data, std::size_t length);
int linkWriteText(Link& link, std::string_view text);  // linkWrite of a text (logged)
int linkPutChar(Link& link, char c);                   // one character, logged
int portReadByte(Link& link, int timeoutMs);           // 0..255, -1 nothing, -2 closed
int linkReadByte(Link& link, int timeoutMs);           // 0..255 or -1
bool linkIsOpen(const Link& link);
// The open port is gone: it hung up or failed (a pulled USB adapter, a board side that closed) or
// its device node vanished. It reads and writes nothing any more; only the watchdog's close and
// reopen bring it back. Asks the port itself (no wait), so any thread sees the loss at once.
bool linkHungUp(const Link& link);
void portPushBack(Link& link, unsigned char byte);  // returned first by the next read
// 1 opened, 0 failed. silent: prints only the open line of a success; while the lost flag is set
// (the watchdog's reopen) it opens the device that vanished at the rate that port ran at.
int portOpen(Link& link, bool silent);
// What portOpen adds when a port exists but may not be opened (error EACCES or EPERM): the group
// that grants it, the group owning the device node ("dialout" when that cannot be read).
// "" for any other error.
std::string portPermissionHint(const Catalogue& texts, const std::string& device, int error, const std::string& group);
int portClose(Link& link);                              // 1 closed one, 0 none was open
int portSetBaud(Link& link, int baud, bool verbose);    // previous baud, or -1
void portWatchdog(Link& link);                          // once per tick while receiving
void portTestPattern(Link& link, struct Receiver& rx);  // debug "Special 1"

// Wait at most timeoutMs for received data on the open link: 1 data waiting, 0 nothing. Without an
// open link (or on a hung-up one) it sleeps the time out, so a polling loop never spins.
int linkWaitReadable(Link& link, int timeoutMs);

// The TCP side: a connected socket is used for writing in place of the port.
void linkAttachSocket(Link& link, std::shared_ptr<TcpSocket> socket);
int netClose(Link& link);  // 1 closed one, 0 none was connected
bool netIsConnected(const Link& link);
int netReadByte(Link& link, int timeoutMs);  // 0..255, -1 nothing or not connected

// The ports offered to the user: serial devices found on the system, the COM setting's device when
// it exists, then "tcp/ip". selectedIndex is the entry equal to the COM text (0 if none).
struct PortList {
    std::vector<std::string> names;
    int selectedIndex = 0;
};
PortList portListFill(const std::string& comText);

// "<device>:<baud>,n,8,1", the line settings text shown by open and failure messages.
std::string portSettingsText(const std::string& device, int baud);
