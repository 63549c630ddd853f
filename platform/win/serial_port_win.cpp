// Serial port over a Windows COM port (overlapped I/O, DCB, COMMTIMEOUTS); see serial_port.h.
//
// Reads: the time-outs make a read return as soon as one byte is there (or after a slice of
// kReadSliceMs), so a read is issued, waited for together with the cancel event, and cancelled with
// CancelIoEx when the caller's time-out ends first. Writes go in chunks of about a quarter second of
// line time, so the write time-out counts time without progress, as on Linux.
#include "platform/serial_port.h"

#include "platform/win/com_ports.h"
#include "platform/win/win_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <windows.h>

namespace {

constexpr DWORD kReadSliceMs = 200;

HANDLE h(void* p) { return static_cast<HANDLE>(p); }

void closeHandle(void*& p) {
    if (p && p != INVALID_HANDLE_VALUE) ::CloseHandle(h(p));
    p = nullptr;
}

// An error of a read or write on the port: the device went away or failed.
bool deviceGone(DWORD code) { return code != ERROR_OPERATION_ABORTED && code != ERROR_IO_PENDING; }

}  // namespace

std::unique_ptr<SerialPort> SerialPort::open(const std::string& path, int* error) {
    auto fail = [&](int err) -> std::unique_ptr<SerialPort> {
        if (error) *error = err;
        return nullptr;
    };
    std::unique_ptr<SerialPort> port(new SerialPort);
    port->path_ = path;
    // One claim per port name for the whole session: a second open from any program of the suite
    // is "in use", as Windows' own exclusive open says for other programs.
    std::string device = comDevicePath(path);
    std::wstring claimName = L"Local\\VornLog.serial.";
    for (char c : device)
        claimName += c == '\\' ? L'_' : static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(c)));
    port->claim_ = ::CreateMutexW(nullptr, FALSE, claimName.c_str());
    if (port->claim_ && ::GetLastError() == ERROR_ALREADY_EXISTS) return fail(EBUSY);
    HANDLE handle = ::CreateFileW(widen(comDevicePath(path)).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // A COM port is exclusive: access denied means another program holds it.
        return fail(code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ? EBUSY : errnoFromWin(code));
    }
    port->handle_ = handle;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(handle, &dcb)) return fail(ENOTTY);  // a file or another device, not a serial port
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = kReadSliceMs;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 0;
    if (!::SetCommTimeouts(handle, &timeouts)) return fail(errnoFromWin(::GetLastError()));
    port->cancelEvent_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    port->readEvent_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    port->writeEvent_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!port->cancelEvent_ || !port->readEvent_ || !port->writeEvent_) return fail(ENOMEM);
    return port;
}

SerialPort::~SerialPort() {
    if (handle_) {
        ::CancelIoEx(h(handle_), nullptr);
        closeHandle(handle_);
    }
    closeHandle(cancelEvent_);
    closeHandle(readEvent_);
    closeHandle(writeEvent_);
    closeHandle(claim_);
}

int SerialPort::applySettings(int baud, bool inputXonXoff) {
    if (baud <= 0) {
        lastError_ = EINVAL;
        return 0;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(h(handle_), &dcb)) {
        lastError_ = errnoFromWin(::GetLastError());
        return 0;
    }
    dcb.BaudRate = static_cast<DWORD>(baud);
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = inputXonXoff ? TRUE : FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.XonChar = 17;
    dcb.XoffChar = 19;
    dcb.XonLim = 512;
    dcb.XoffLim = 512;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!::SetCommState(h(handle_), &dcb)) {
        lastError_ = errnoFromWin(::GetLastError());
        return 0;
    }
    // A driver may round the rate; a rate it cannot come near is a failure.
    DCB back{};
    back.DCBlength = sizeof back;
    const int got = ::GetCommState(h(handle_), &back) ? static_cast<int>(back.BaudRate) : 0;
    if (got <= 0 || got < baud - baud / 20 || got > baud + baud / 20) {
        lastError_ = EINVAL;
        return 0;
    }
    baud_ = baud;
    ::PurgeComm(h(handle_), PURGE_RXCLEAR | PURGE_TXCLEAR);
    std::lock_guard<std::mutex> lock(bufferMutex_);
    bufferPos_ = bufferLen_ = 0;
    return 1;
}

// Called with bufferMutex_ held and the buffer empty. 1 bytes in the buffer, 0 none within
// timeoutMs, -2 hang-up, error or cancelled.
int SerialPort::fillBuffer(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (cancelled_ || hungUp_) return -2;
        // What the driver holds already is taken without waiting.
        DWORD errors = 0;
        COMSTAT status{};
        if (!::ClearCommError(h(handle_), &errors, &status)) {
            lastError_ = EIO;
            hungUp_ = true;
            return -2;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (status.cbInQue == 0 && left <= 0) return 0;
        const DWORD want = status.cbInQue > 0 ? std::min<DWORD>(status.cbInQue, sizeof buffer_) : sizeof buffer_;
        OVERLAPPED ov{};
        ov.hEvent = h(readEvent_);
        ::ResetEvent(ov.hEvent);
        DWORD got = 0;
        if (!::ReadFile(h(handle_), buffer_, want, &got, &ov)) {
            DWORD code = ::GetLastError();
            if (code != ERROR_IO_PENDING) {
                lastError_ = errnoFromWin(code);
                hungUp_ = true;
                return -2;
            }
            HANDLE waits[2] = {ov.hEvent, h(cancelEvent_)};
            const DWORD w = ::WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(std::max<long long>(left, 0)));
            if (w != WAIT_OBJECT_0) ::CancelIoEx(h(handle_), &ov);
            if (!::GetOverlappedResult(h(handle_), &ov, &got, TRUE)) {
                code = ::GetLastError();
                if (deviceGone(code)) {
                    lastError_ = errnoFromWin(code);
                    hungUp_ = true;
                    return -2;
                }
                got = 0;
            }
        }
        if (got > 0) {
            bufferPos_ = 0;
            bufferLen_ = got;
            return 1;
        }
        if (cancelled_) return -2;
    }
}

int SerialPort::waitReadable(int timeoutMs) {
    std::lock_guard<std::mutex> lock(bufferMutex_);
    if (bufferPos_ < bufferLen_) return 1;
    return fillBuffer(timeoutMs);
}

int SerialPort::readByte(int timeoutMs) {
    std::lock_guard<std::mutex> lock(bufferMutex_);
    if (bufferPos_ < bufferLen_) return buffer_[bufferPos_++];
    const int r = fillBuffer(timeoutMs);
    if (r <= 0) return r == 0 ? -1 : -2;
    return buffer_[bufferPos_++];
}

int SerialPort::write(const void* data, std::size_t length, int writeTimeoutMs) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    auto p = static_cast<const unsigned char*>(data);
    const std::size_t chunk = std::clamp<std::size_t>(static_cast<std::size_t>(baud_) / 40, 16, 4096);
    while (length > 0) {
        if (cancelled_) return 0;
        if (hungUp_) {
            lastError_ = EIO;
            return 0;
        }
        const DWORD n = static_cast<DWORD>(std::min(length, chunk));
        OVERLAPPED ov{};
        ov.hEvent = h(writeEvent_);
        ::ResetEvent(ov.hEvent);
        DWORD done = 0;
        if (!::WriteFile(h(handle_), p, n, &done, &ov)) {
            DWORD code = ::GetLastError();
            if (code != ERROR_IO_PENDING) {
                lastError_ = errnoFromWin(code);
                hungUp_ = true;
                return 0;
            }
            HANDLE waits[2] = {ov.hEvent, h(cancelEvent_)};
            const DWORD w = ::WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(std::max(writeTimeoutMs, 0)));
            if (w != WAIT_OBJECT_0) ::CancelIoEx(h(handle_), &ov);
            if (!::GetOverlappedResult(h(handle_), &ov, &done, TRUE)) {
                code = ::GetLastError();
                if (code == ERROR_OPERATION_ABORTED) {
                    lastError_ = cancelled_ ? ECANCELED : ETIMEDOUT;
                    return 0;
                }
                lastError_ = errnoFromWin(code);
                hungUp_ = true;
                return 0;
            }
        }
        if (done == 0) {
            lastError_ = ETIMEDOUT;
            return 0;
        }
        p += done;
        length -= done;
    }
    return 1;
}

int SerialPort::carrier() const {
    DWORD bits = 0;
    if (!::GetCommModemStatus(h(handle_), &bits))
        return -1;  // no modem lines (a pseudo-terminal behind wine's COM port)
    return (bits & MS_RLSD_ON) ? 1 : 0;
}

void SerialPort::setRts(bool on) { ::EscapeCommFunction(h(handle_), on ? SETRTS : CLRRTS); }

int SerialPort::probe() {
    if (hungUp_) return lastError_ ? lastError_.load() : EIO;
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(h(handle_), &errors, &status)) {
        // A USB adapter that was pulled: every call on the handle fails from then on.
        hungUp_ = true;
        lastError_ = EIO;
        return EIO;
    }
    return 0;
}

void SerialPort::cancel() {
    cancelled_ = true;
    if (cancelEvent_) ::SetEvent(h(cancelEvent_));
}

SerialLineState SerialPort::lineState() const {
    SerialLineState s;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!handle_ || !::GetCommState(h(handle_), &dcb)) return s;
    s.ok = true;
    s.baud = static_cast<int>(dcb.BaudRate);
    s.dataBits = dcb.ByteSize;
    s.parity = dcb.Parity != NOPARITY;
    s.stopBits = dcb.StopBits == TWOSTOPBITS ? 2 : 1;
    s.inputXonXoff = dcb.fInX != 0;
    s.outputXonXoff = dcb.fOutX != 0;
    s.xonChar = static_cast<unsigned char>(dcb.XonChar);
    s.xoffChar = static_cast<unsigned char>(dcb.XoffChar);
    s.raw = dcb.fBinary && !dcb.fNull && !dcb.fErrorChar;
    return s;
}

SerialLineState readLineState(int) {
    return {};  // Windows has no terminal descriptors; SerialPort::lineState reads a port back
}

int serialSetBaud(int, int) { return 0; }

int serialGetBaud(int) { return 0; }
