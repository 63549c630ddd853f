// The serial side of the link: open, close, baud change, reads and writes; see link.h.
#include "core/link.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/device_group.h"
#include "platform/serial_port.h"
#include "platform/tcp_socket.h"

namespace {

// The port opened when no port was chosen yet.
constexpr const char* kDefaultDevice = "/dev/ttyS0";

std::shared_ptr<SerialPort> currentPort(const Link& link) {
    std::lock_guard<std::recursive_mutex> lock(link.mutex);
    return link.port;
}

std::shared_ptr<TcpSocket> currentSocket(const Link& link) {
    std::lock_guard<std::recursive_mutex> lock(link.mutex);
    return link.socket;
}

void message(Link& link, const char* key, const std::string& detail) {
    termMessagef(*link.out, "%s %s", msgText(*link.texts, key).c_str(), detail.c_str());
}

// The baud text as a number: 0 when it is not one.
int parseBaud(const std::string& text) {
    std::size_t b = text.find_first_not_of(' ');
    std::size_t e = text.find_last_not_of(' ');
    if (b == std::string::npos) return 0;
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + e + 1, value);
    if (ec != std::errc() || ptr != text.data() + e + 1 || value <= 0) return 0;
    return value;
}

}  // namespace

Link::Link(TermOutput& out, const Catalogue& texts) : out(&out), texts(&texts) {}
Link::~Link() {
    std::shared_ptr<SerialPort> p;
    std::shared_ptr<TcpSocket> s;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        p = std::move(port);
        s = std::move(socket);
    }
    if (p) p->cancel();
    if (s) s->cancel();
}

std::string portSettingsText(const std::string& device, int baud) {
    return strFormat("%s:%d,n,8,1", device.c_str(), baud);
}

int linkWrite(Link& link, const char* data, std::size_t length) {
    if (link.holdWrites) return 0;  // a modem hang-up's quiet time: nothing may reach the line
    if (length == 0) {
        length = std::strlen(data);
        link.out->logWrite('>', std::string_view(data, length));
    }
    if (auto socket = currentSocket(link)) {
        int ok;
        {
            std::lock_guard<std::mutex> lock(link.writeMutex);
            ok = socket->send(data, length);
        }
        if (!ok) {
            int err = socket->lastError();
            termMessagef(*link.out, "Error: %s %d %s", "Send data", err, std::strerror(err));
            netClose(link);
        }
        return ok;
    }
    auto port = currentPort(link);
    if (!port) {
        termMessagef(*link.out, "%s", msgText(*link.texts, "MerNoOp").c_str());
        return 0;
    }
    std::lock_guard<std::mutex> lock(link.writeMutex);
    return port->write(data, length);
}

int linkWriteText(Link& link, std::string_view text) {
    if (text.empty()) return linkWrite(link, "", 0);
    if (link.holdWrites) return 0;  // not sent, so not logged either
    link.out->logWrite('>', text);
    return linkWrite(link, text.data(), text.size());
}

int linkPutChar(Link& link, char c) { return linkWriteText(link, std::string_view(&c, 1)); }

int portReadByte(Link& link, int timeoutMs) {
    std::shared_ptr<SerialPort> port;
    {
        std::lock_guard<std::recursive_mutex> lock(link.mutex);
        if (link.pushedBackValid) {
            link.pushedBackValid = false;
            return link.pushedBack;
        }
        port = link.port;
    }
    if (!port) return -2;
    int c = port->readByte(timeoutMs);
    if (c == -2) return currentPort(link) == port ? -1 : -2;  // a hang-up reads as nothing; the watchdog reports it
    return c;
}

int linkReadByte(Link& link, int timeoutMs) {
    if (currentPort(link)) {
        int c = portReadByte(link, timeoutMs);
        return c < 0 ? -1 : c;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(link.mutex);
        if (link.pushedBackValid) {
            link.pushedBackValid = false;
            return link.pushedBack;
        }
    }
    return netReadByte(link, timeoutMs);
}

bool linkIsOpen(const Link& link) {
    std::lock_guard<std::recursive_mutex> lock(link.mutex);
    return link.port != nullptr || link.socket != nullptr;
}

bool linkHungUp(const Link& link) {
    auto port = currentPort(link);
    return port && port->probe() != 0;
}

void portPushBack(Link& link, unsigned char byte) {
    std::lock_guard<std::recursive_mutex> lock(link.mutex);
    link.pushedBack = byte;
    link.pushedBackValid = true;
}

int linkWaitReadable(Link& link, int timeoutMs) {
    std::shared_ptr<SerialPort> port;
    std::shared_ptr<TcpSocket> socket;
    {
        std::lock_guard<std::recursive_mutex> lock(link.mutex);
        if (link.pushedBackValid) return 1;
        port = link.port;
        socket = link.socket;
    }
    auto start = std::chrono::steady_clock::now();
    int w = -2;
    if (port) w = port->waitReadable(timeoutMs);
    else if (socket)
        w = socket->waitReadable(timeoutMs);
    if (w >= 0) return w;
    port.reset();  // a closing thread waits for this reference
    socket.reset();
    // Nothing to wait on: sleep out the rest so that a polling loop does not spin.
    auto left = std::chrono::milliseconds(timeoutMs) - (std::chrono::steady_clock::now() - start);
    if (left > std::chrono::milliseconds(0)) std::this_thread::sleep_for(left);
    return 0;
}

// Release a port: wake its waiting readers and writers and wait (briefly) until they let go, so
// that the device is free again when this returns.
static void releasePort(std::shared_ptr<SerialPort> port) {
    port->cancel();
    for (int i = 0; i < 200 && port.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

int portClose(Link& link) {
    std::shared_ptr<SerialPort> port;
    {
        std::lock_guard<std::recursive_mutex> lock(link.mutex);
        port = std::move(link.port);
        link.port.reset();
        link.pushedBackValid = false;
    }
    if (!port) return 0;
    port->setRts(false);
    releasePort(std::move(port));
    termMessagef(*link.out, "%s", msgText(*link.texts, "McloseC").c_str());
    if (link.onOpenChanged) link.onOpenChanged(false);
    link.out->setLinkOpen(false);
    link.out->closeLogUntilChosen();
    return 1;
}

int portOpen(Link& link, bool silent) {
    const bool reopenLost = silent && link.lost;  // the watchdog brings a vanished port back
    if (!reopenLost) link.lost = false;           // any other open replaces a pending reopen
    if (link.comText == "tcp/ip" && !reopenLost) {
        if (link.requestConnect) {
            link.requestConnect();
            return 1;
        }
        if (!silent) message(link, "MerOp", "tcp/ip");
        return 0;
    }
    std::string device = link.comText.empty() ? kDefaultDevice : link.comText;
    int baud = link.baudText.empty() ? link.currentBaud.load() : parseBaud(link.baudText);
    if (reopenLost) {
        // The watchdog brings back the port that vanished as it ran: same device, same rate
        // (a transfer or the baud box may have changed the rate since the port was opened).
        std::lock_guard<std::recursive_mutex> lock(link.mutex);
        if (!link.deviceName.empty()) device = link.deviceName;
        if (link.currentBaud > 0) baud = link.currentBaud;
    }
    if (baud <= 0) {
        if (!silent) message(link, "MerOp", strFormat("%s:%s,n,8,1", device.c_str(), link.baudText.c_str()));
        return 0;
    }
    // One port at a time: a port still open is closed first.
    if (currentPort(link)) portClose(link);
    link.currentBaud = baud;
    std::string settings = portSettingsText(device, baud);
    if (!silent) message(link, "Mopen", settings);

    int err = 0;
    std::shared_ptr<SerialPort> port = SerialPort::open(device, &err);
    {
        std::lock_guard<std::recursive_mutex> lock(link.mutex);
        link.deviceName = device;
    }
    if (port) {
        if (silent) message(link, "Mopen", settings);
        if (port->applySettings(baud, true)) {
            for (int i = 0; i < 20 && port->readByte(0) >= 0; ++i) {
            }
            port->setRts(true);
            {
                std::lock_guard<std::recursive_mutex> lock(link.mutex);
                link.port = port;
                link.pushedBackValid = false;
            }
            link.lost = false;
            ++link.openCount;
            if (link.onOpenChanged) link.onOpenChanged(true);
            link.out->setLinkOpen(true);
            return 1;
        }
        releasePort(std::move(port));
        if (!silent) {
            message(link, "MerOp", settings);
            termMessagef(*link.out, "%s", msgText(*link.texts, "McloseC").c_str());
        }
        return 0;
    }
    if (!silent) {
        message(link, "MerOp", settings);
        const std::string hint = portPermissionHint(*link.texts, device, err, deviceGroupName(device));
        if (!hint.empty()) termMessagef(*link.out, "%s", hint.c_str());
    }
    return 0;
}

std::string portPermissionHint(const Catalogue& texts, const std::string& device, int error, const std::string& group) {
    if (error != EACCES && error != EPERM) return {};
    const std::string name = group.empty() ? std::string("dialout") : group;
    return msgFormat(texts, "MerPerm", device.c_str(), name.c_str(), name.c_str());
}

int portSetBaud(Link& link, int baud, bool verbose) {
    if (baud == link.currentBaud) return baud;
    std::shared_ptr<SerialPort> port;
    std::string device;
    int previous;
    int applied;
    {
        std::lock_guard<std::recursive_mutex> lock(link.mutex);
        port = link.port;
        if (!port) return -1;
        device = link.deviceName;
        previous = link.currentBaud;
        link.currentBaud = baud;
        // A baud change runs without input flow control (binary transfers switch the rate).
        applied = port->applySettings(baud, false);
        if (!applied) link.currentBaud = previous;
    }
    port.reset();  // let portClose release it at once
    if (!applied) {
        message(link, "MerOp", portSettingsText(device, baud));
        portClose(link);
        return -1;
    }
    if (verbose) message(link, "Mopen", portSettingsText(device, baud));
    if (link.onBaudChanged) link.onBaudChanged(baud);
    return previous;
}
