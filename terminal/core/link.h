// The link to the board: the serial port (or, later, a TCP socket) behind a few operations that
// every other module uses without caring which one is open.
//
// One Link per program (tests make their own). The GUI thread opens, closes and changes the baud;
// the receive thread and the transfer thread read; every thread writes. An internal mutex keeps a
// read or write from using a port that another thread is closing or reconfiguring.
// Messages go to the TermOutput; texts come from the Catalogue. Results follow the house rule:
// 1 success, 0 failure; byte reads 0..255, -1 nothing in time, -2 port closed.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"
#include "term_output.h"

class SerialPort;   // platform/serial_port.h
class TcpSocket;    // platform/tcp_socket.h

struct Link {
    TermOutput* out = nullptr;              // where messages go (required)
    const Catalogue* texts = nullptr;       // message texts (required)

    std::string comText;                    // setting COM: device path of the chosen port, or "tcp/ip"
    std::string baudText;                   // setting Baud
    std::atomic<int> currentBaud{115200};

    // Called on the GUI thread when the port opens or closes (port controls, terminal writable).
    // Optional.
    std::function<void(bool open)> onOpenChanged;

    // --- internal state, guarded by mutex ---
    mutable std::recursive_mutex mutex;
    std::unique_ptr<SerialPort> port;
    std::string deviceName;                 // device of the last open attempt (the watchdog probes it)
    bool pushedBackValid = false;           // a pushed-back byte is waiting (zero is a valid byte)
    unsigned char pushedBack = 0;
    std::atomic<bool> lost{false};          // the watchdog saw the open port vanish

    Link();
    ~Link();
};

// Write data. length 0: data is a text, logged with '>' first. Counted writes are not logged.
// Nothing open: prints MerNoOp and returns 0.
int linkWrite(Link& link, const char* data, std::size_t length);
int linkWriteText(Link& link, std::string_view text);      // linkWrite of a text (logged)
int linkPutChar(Link& link, char c);                        // one character, logged
int portReadByte(Link& link, int timeoutMs);                // 0..255, -1 nothing, -2 closed
int linkReadByte(Link& link, int timeoutMs);                // 0..255 or -1
bool linkIsOpen(const Link& link);
void portPushBack(Link& link, unsigned char byte);          // returned first by the next read
int portOpen(Link& link, bool silent);                      // 1 opened, 0 failed
int portClose(Link& link);                                  // 1 closed one, 0 none was open
int portSetBaud(Link& link, int baud, bool verbose);        // previous baud, or -1
void portWatchdog(Link& link);                              // once per tick while receiving
void portTestPattern(Link& link, struct Receiver& rx);      // debug "Special 1"

// The ports offered to the user: serial devices found on the system, the COM setting's device when
// it exists, then "tcp/ip". selectedIndex is the entry equal to the COM text (0 if none).
struct PortList {
    std::vector<std::string> names;
    int selectedIndex = 0;
};
PortList portListFill(const std::string& comText);

// "<device>:<baud>,n,8,1", the line settings text shown by open and failure messages.
std::string portSettingsText(const std::string& device, int baud);
