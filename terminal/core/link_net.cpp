// The TCP side of the link: a connected socket that the link writes to and reads from.
#include "core/link.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/tcp_socket.h"

namespace {

// Cancels the socket, then polls every 5 ms, at most 200 times (about one second), until this
// function holds the only reference. A reader in netReadByte that copied the pointer drops its
// copy once its blocked read returns. After the time-out it returns anyway.
void releaseSocket(std::shared_ptr<TcpSocket> socket) {
    socket->cancel();
    for (int i = 0; i < 200 && socket.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

// The swap happens under the mutex, but the old socket is released after the lock is dropped,
// because releaseSocket sleeps while waiting for readers, and a reader may need the mutex
// meanwhile.
void linkAttachSocket(Link& link, std::shared_ptr<TcpSocket> socket) {
    std::shared_ptr<TcpSocket> old;
    {
        std::lock_guard<std::recursive_mutex> lock(link.mutex);
        old = std::move(link.socket);
        link.socket = std::move(socket);
    }
    if (old) releaseSocket(std::move(old));
    ++link.openCount;
    link.out->setLinkOpen(true);
}

// Returns 1 when a socket was closed or a pending connect was told to give up, and 0 when there
// was neither. The socket is taken out under the lock, so a second close running alongside finds
// none.
int netClose(Link& link) {
    std::shared_ptr<TcpSocket> socket;
    {
        std::lock_guard<std::recursive_mutex> lock(link.mutex);
        socket = std::move(link.socket);
        link.socket.reset();
    }
    if (!socket) {
        if (!link.netConnecting) return 0;
        link.netCancel = true;  // the connecting thread gives up and reports
        return 1;
    }
    releaseSocket(std::move(socket));
    link.out->setLinkOpen(false);
    if (link.onNetClosed) link.onNetClosed();
    return 1;
}

bool netIsConnected(const Link& link) {
    std::lock_guard<std::recursive_mutex> lock(link.mutex);
    return link.socket != nullptr;
}

// Returns a byte from 0 to 255, or -1 for no byte, no socket or a closed peer. The read runs on a
// copied pointer without holding the mutex, so netClose can take the socket out meanwhile.
int netReadByte(Link& link, int timeoutMs) {
    std::shared_ptr<TcpSocket> socket;
    {
        std::lock_guard<std::recursive_mutex> lock(link.mutex);
        socket = link.socket;
    }
    if (!socket) return -1;
    int c = socket->readByte(timeoutMs);
    if (c >= 0) return c;
    if (c == -2 && socket->peerClosed()) {
        bool current;
        {
            std::lock_guard<std::recursive_mutex> lock(link.mutex);
            // The close is reported only if this socket is still the link's own. If
            // linkAttachSocket has already swapped in a new one, the new connection is left open.
            current = link.socket == socket;
        }
        int err = socket->lastError();
        // This reference is dropped before netClose so that releaseSocket there does not spend its
        // full second waiting for it.
        socket.reset();
        if (current) {
            if (err != 0) termMessagef(*link.out, "Error: %s %d %s", "Receive data", err, std::strerror(err));
            else
                termMessagef(*link.out, "%s", "Connection closed by foreign host");
            netClose(link);
        }
    }
    return -1;
}
