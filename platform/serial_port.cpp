// Serial port over POSIX termios; see serial_port.h.
#include "platform/serial_port.h"
#include "platform/descriptor.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

std::unique_ptr<SerialPort> SerialPort::open(const std::string& path, int* error) {
    // The reset runs the destructor, which closes whatever was opened so far and releases the
    // lock. *error is set only when a pointer was given.
    auto fail = [&](int err, std::unique_ptr<SerialPort>& port) -> std::unique_ptr<SerialPort> {
        if (error) *error = err;
        port.reset();
        return nullptr;
    };
    std::unique_ptr<SerialPort> port(new SerialPort);
    port->path_ = path;
    // With O_NONBLOCK, read and write never block. Every wait goes through pollFor, where cancel
    // can end it.
    port->fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port->fd_ < 0) return fail(errno, port);
    // A file or other non-terminal that opened fine is refused with ENOTTY.
    if (!::isatty(port->fd_)) return fail(ENOTTY, port);
    // Another program (or another Link) holding the port: the lock tells, also for root, which
    // TIOCEXCL does not stop.
    if (::flock(port->fd_, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno, port);
    ::ioctl(port->fd_, TIOCEXCL);
    // The device number lets probe tell when the path later names another device. If fstat fails
    // it stays 0, and that check is skipped.
    struct stat st {};
    if (::fstat(port->fd_, &st) == 0) port->rdev_ = st.st_rdev;
    int pipeFds[2];
    // This is the wake pipe. cancel writes to wakeWrite_, and pollFor watches wakeRead_ beside the
    // port. It is non-blocking so cancel never blocks.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return fail(errno, port);
    port->wakeRead_ = pipeFds[0];
    port->wakeWrite_ = pipeFds[1];
    return port;
}

// Exclusive mode and the lock are released before the descriptor is closed. closeFd leaves -1
// behind for fields that were never opened.
SerialPort::~SerialPort() {
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::flock(fd_, LOCK_UN);
    }
    closeFd(fd_);
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
}

int SerialPort::applySettings(int baud, bool inputXonXoff) {
    struct termios tio {};
    if (::tcgetattr(fd_, &tio) != 0) {
        lastError_ = errno;
        return 0;
    }
    ::cfmakeraw(&tio);
    // Clearing the size, parity, two-stop-bit and hardware flow bits and then setting CS8 gives
    // 8N1. CLOCAL ignores the modem lines and CREAD enables the receiver.
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    // Output flow control is always off. Only input XON/XOFF can be switched on.
    tio.c_iflag &= ~(IXON | IXANY | IXOFF);
    if (inputXonXoff) tio.c_iflag |= IXOFF;
    tio.c_cc[VSTART] = 17;
    tio.c_cc[VSTOP] = 19;
    // With VMIN 1 and VTIME 0 a read returns as soon as one byte is there. Time-outs come from
    // pollFor instead.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetspeed(&tio, B9600);
    // This applies the raw settings with the fixed B9600 rate. The requested rate, which may have
    // no B-constant, is set only afterwards through termios2, because this call writes the rate it
    // was given.
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
        lastError_ = errno;
        return 0;
    }
    if (!serialSetBaud(fd_, baud)) {
        // serialSetBaud returns 0 without any system call for a baud of zero or less, so EINVAL is
        // used when errno is zero.
        lastError_ = errno ? errno : EINVAL;
        return 0;
    }
    // A driver may round the rate; a rate it cannot come near is a failure.
    int got = serialGetBaud(fd_);
    // The allowed deviation is 5% by integer division. For 115200 that is 5760, accepting 109440
    // to 120960. For 300 it is 15, accepting 285 to 315.
    if (got <= 0 || got < baud - baud / 20 || got > baud + baud / 20) {
        lastError_ = EINVAL;
        return 0;
    }
    ::tcflush(fd_, TCIOFLUSH);
    // Bytes buffered under the old settings are dropped along with the driver's queues. This is
    // done under the mutex because readByte uses the same fields.
    std::lock_guard<std::mutex> lock(bufferMutex_);
    bufferPos_ = bufferLen_ = 0;
    return 1;
}

// The result is 1 when the requested events are there, 0 at the deadline, and -2 when cancelled,
// hung up or failed. A negative time-out means a single poll without waiting. The deadline is
// fixed, so EINTR does not extend the wait.
int SerialPort::pollFor(short events, int timeoutMs) {
    if (cancelled_ || hungUp_) return -2;
    struct pollfd fds[2] = {{fd_, events, 0}, {wakeRead_, POLLIN, 0}};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        int n = ::poll(fds, 2, left > 0 ? static_cast<int>(left) : 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            lastError_ = errno;
            return -2;
        }
        // The cancel flag and the wake pipe are checked after every wake-up, before the port's own
        // result.
        if (cancelled_ || (fds[1].revents & POLLIN)) return -2;
        if (n == 0) return 0;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // A hung-up terminal also polls readable, with nothing to read: only bytes that are
            // really queued (received before the hang-up) are still offered.
            int queued = 0;
            // FIONREAD tells whether bytes that arrived before the hang-up are still queued. Only
            // then is 1 returned. Otherwise the hang-up is recorded once and remembered.
            if ((events & POLLIN) && (fds[0].revents & POLLIN) && ::ioctl(fd_, FIONREAD, &queued) == 0 && queued > 0)
                return 1;
            lastError_ = EIO;
            hungUp_ = true;
            return -2;
        }
        // Events other than the requested ones do not count. The loop polls again until the
        // deadline has passed.
        if (fds[0].revents & events) return 1;
        if (left <= 0) return 0;
    }
}

// Bytes that readByte has already taken from the driver are invisible to poll, so the buffer is
// checked first.
int SerialPort::waitReadable(int timeoutMs) {
    {
        std::lock_guard<std::mutex> lock(bufferMutex_);
        if (bufferPos_ < bufferLen_) return 1;
    }
    return pollFor(POLLIN, timeoutMs);
}

int SerialPort::readByte(int timeoutMs) {
    for (;;) {
        // Bytes are taken from the driver a block at a time: one read() per byte caps a fast
        // board (USB) at a fraction of its rate.
        ssize_t n;
        {
            std::lock_guard<std::mutex> lock(bufferMutex_);
            if (bufferPos_ < bufferLen_) return buffer_[bufferPos_++];
            if (hungUp_ || cancelled_) return -2;  // what came before the hang-up is handed out; then nothing more
            // The read happens under the mutex so that two readers never refill the buffer at
            // once. With nothing queued the non-blocking read fails with EAGAIN.
            n = ::read(fd_, buffer_, sizeof buffer_);
            if (n > 0) {
                bufferLen_ = static_cast<std::size_t>(n);
                // The position starts at 1 because byte 0 is handed out by this call.
                bufferPos_ = 1;
                return buffer_[0];
            }
        }
        if (n < 0 && errno == EINTR) continue;
        // On a terminal, a read of zero bytes or any error other than EAGAIN means the device is
        // gone. Zero is recorded as EIO.
        if (n == 0 || (n < 0 && errno != EAGAIN)) {
            // End of file or an error on a terminal: the device hung up or failed.
            lastError_ = n == 0 ? EIO : errno;
            hungUp_ = true;
            return -2;
        }
        int w = pollFor(POLLIN, timeoutMs);
        // A time-out from pollFor becomes -1, and -2 passes through unchanged.
        if (w <= 0) return w == 0 ? -1 : -2;
        // If the next read still finds nothing, pollFor only checks once without waiting and the
        // call returns -1. The whole call therefore waits at most about one timeoutMs.
        timeoutMs = 0;  // data is there now; the next read takes it
    }
}

// writeTimeoutMs applies to each stall separately. Every wait gets a fresh time-out, so a slow but
// moving write can take longer in total.
int SerialPort::write(const void* data, std::size_t length, int writeTimeoutMs) {
    auto p = static_cast<const unsigned char*>(data);
    while (length > 0) {
        if (cancelled_) return 0;
        if (hungUp_) {
            lastError_ = EIO;
            return 0;
        }
        ssize_t n = ::write(fd_, p, length);
        if (n > 0) {
            p += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the driver's buffer is full and leads to the wait below. Other errors fail,
        // and EIO also marks a hang-up so later calls fail at once.
        if (n < 0 && errno != EAGAIN) {
            lastError_ = errno;
            if (errno == EIO) hungUp_ = true;
            return 0;
        }
        int w = pollFor(POLLOUT, writeTimeoutMs);
        if (w <= 0) {
            // Only a time-out sets ETIMEDOUT. For -2, lastError_ keeps what pollFor recorded, or
            // stays as it was on cancel.
            if (w == 0) lastError_ = ETIMEDOUT;
            return 0;
        }
    }
    return 1;
}

int SerialPort::carrier() const {
    int bits = 0;
    if (::ioctl(fd_, TIOCMGET, &bits) != 0) return -1;  // a pseudo-terminal has no modem lines (ENOTTY)
    return (bits & TIOCM_CAR) ? 1 : 0;
}

void SerialPort::setRts(bool on) {
    int bits = TIOCM_RTS;
    ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);  // fails harmlessly on a pseudo-terminal
}

// Checks run in order: a hang-up already remembered, then a hang-up the descriptor reports now
// without waiting, then the node at path. A failed stat returns its errno, ENOENT when the node
// vanished.
int SerialPort::probe() {
    if (hungUp_) return lastError_ ? lastError_.load() : EIO;
    struct pollfd pfd = {fd_, POLLIN, 0};
    if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        hungUp_ = true;
        lastError_ = EIO;
        return EIO;
    }
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return errno;
    // rdev_ is 0 when open could not fstat, and then a replaced node cannot be detected.
    if (rdev_ != 0 && st.st_rdev != rdev_) return ENODEV;
    return 0;
}

void SerialPort::cancel() {
    // The flag is set before the wake byte, so a waiter woken by the byte sees it. The byte is
    // never read back, so every later pollFor also returns -2 at once.
    cancelled_ = true;
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &c, 1);
}

SerialLineState SerialPort::lineState() const { return readLineState(fd_); }

SerialLineState readLineState(int fd) {
    SerialLineState s;
    struct termios tio {};
    // When the settings cannot be read, the default state with ok false is returned.
    if (::tcgetattr(fd, &tio) != 0) return s;
    s.ok = true;
    s.baud = serialGetBaud(fd);
    // Any size other than CS5, CS6 or CS7 is reported as 8 data bits.
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        s.dataBits = 5;
        break;
    case CS6:
        s.dataBits = 6;
        break;
    case CS7:
        s.dataBits = 7;
        break;
    default:
        s.dataBits = 8;
        break;
    }
    s.parity = (tio.c_cflag & PARENB) != 0;
    s.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    s.inputXonXoff = (tio.c_iflag & IXOFF) != 0;
    s.outputXonXoff = (tio.c_iflag & IXON) != 0;
    s.xonChar = tio.c_cc[VSTART];
    s.xoffChar = tio.c_cc[VSTOP];
    // raw holds only when none of these translation, echo, canonical, signal or output-processing
    // flags is set.
    s.raw = !(tio.c_iflag & (ICRNL | INLCR | IGNCR)) && !(tio.c_oflag & OPOST) &&
            !(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    return s;
}
