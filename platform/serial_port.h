// A serial port over POSIX termios: raw 8N1 with optional input XON/XOFF, any baud rate, reads of
// one byte with a time-out, and the checks the port watchdog needs (hang-up, I/O error, device node
// gone or replaced).
//
// SerialPort::open takes the port exclusively (TIOCEXCL plus an advisory flock, which also holds
// against root) and keeps it non-blocking; waits use poll. cancel() wakes every thread waiting in
// the port and makes further waits fail, so a port can be released safely while a reader waits.
// A hang-up (POLLHUP, POLLERR, end of file or EIO, as when a USB adapter is pulled) is remembered:
// from then on reads, waits and writes fail at once without touching the descriptor, whose poll
// would report "readable" forever and make a reading loop spin.
// readLineState reads the settings of any terminal descriptor back (a pseudo-terminal's master
// reports its slave's settings), which tests use to check what was applied; lineState() reads back
// the settings of an open port on either system.
//
// On Windows (platform/win/serial_port_win.cpp) the same interface sits on a COM port opened for
// overlapped I/O: "COM5", "COM10" and "\\.\COM10" are accepted, the rate goes into the DCB as
// given (14400 and 28800 included), waits end early on the cancel event, and a port that another
// program holds fails with EBUSY ("port in use") rather than a permission error; a named object per
// port gives the same answer where the driver shares the port (wine, some virtual ports).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

// The baud rates offered to the user.
inline constexpr int kSerialBauds[] = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};

struct SerialLineState;

class SerialPort {
public:
    // Opens path for reading and writing, exclusively. nullptr on failure, with errno in *error.
    static std::unique_ptr<SerialPort> open(const std::string& path, int* error);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Raw mode, 8 data bits, no parity, 1 stop bit, receiver on, modem lines ignored, output flow
    // control off; input XON/XOFF (characters 17 and 19) when inputXonXoff. 1 applied, 0 failed.
    int applySettings(int baud, bool inputXonXoff);

    // One byte: 0..255, -1 nothing within timeoutMs, -2 hang-up, I/O error or cancelled.
    int readByte(int timeoutMs);
    // 1 data waiting, 0 nothing within timeoutMs, -2 hang-up, I/O error or cancelled.
    int waitReadable(int timeoutMs);
    // Writes all bytes (waiting while the driver's buffer is full, at most writeTimeoutMs without
    // progress). 1 written, 0 failed.
    int write(const void* data, std::size_t length, int writeTimeoutMs = 5000);

    // Raise or lower RTS; ignored where the device has no modem lines (a pseudo-terminal).
    void setRts(bool on);
    // The carrier (receive-line-signal-detect): 1 on, 0 off, -1 the device has no modem lines.
    int carrier() const;

    // 0 while the port is usable; otherwise the error that tells it is gone: EIO after a hang-up
    // or I/O error, ENOENT when the device node vanished, ENODEV when the node now names another
    // device.
    int probe();

    // Wakes every waiting thread; further reads return -2. Call before releasing the port.
    void cancel();

    // The settings the driver holds now (ok false when they cannot be read).
    SerialLineState lineState() const;

    // The device hung up or failed; the port stays unusable until it is closed and opened again.
    bool hungUp() const { return hungUp_; }
    int lastError() const { return lastError_; }
    const std::string& path() const { return path_; }
    int fd() const { return fd_; }

private:
    SerialPort() = default;
    int pollFor(short events, int timeoutMs);

    int fd_ = -1;
#ifdef _WIN32
    int fillBuffer(int timeoutMs);  // reads what comes within timeoutMs into buffer_
    void* handle_ = nullptr;        // the port, opened for overlapped I/O
    void* cancelEvent_ = nullptr;   // manual-reset, set by cancel()
    void* readEvent_ = nullptr;
    void* writeEvent_ = nullptr;
    void* claim_ = nullptr;  // named mutex that marks the port as taken by this suite
    int baud_ = 9600;
    std::mutex writeMutex_;
#endif
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::string path_;
    unsigned long long rdev_ = 0;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> hungUp_{false};
    std::atomic<int> lastError_{0};

    // Bytes read from the driver and not yet handed out (readByte takes them first).
    std::mutex bufferMutex_;
    unsigned char buffer_[4096];
    std::size_t bufferPos_ = 0;
    std::size_t bufferLen_ = 0;
};

// The line settings of a terminal descriptor as read back.
struct SerialLineState {
    bool ok = false;
    int baud = 0;  // output rate in baud
    int dataBits = 0;
    bool parity = false;
    int stopBits = 0;
    bool inputXonXoff = false;   // IXOFF
    bool outputXonXoff = false;  // IXON
    int xonChar = 0;
    int xoffChar = 0;
    bool raw = false;  // no CR/LF translation, no echo, no canonical mode, no output processing
};
SerialLineState readLineState(int fd);

// Arbitrary-rate interface (termios2): set or read the baud of a descriptor. 1 / rate, 0 on failure.
int serialSetBaud(int fd, int baud);
int serialGetBaud(int fd);
