// The port watchdog: notices a port that vanished (device node gone or replaced, hang-up, I/O
// error), reports it once and closes it, then reopens the same device silently once it is back.
#include "core/link.h"

#include "platform/c_library.h"
#include "platform/serial_port.h"

void portWatchdog(Link& link) {
    std::shared_ptr<SerialPort> port;
    {
        std::lock_guard<std::recursive_mutex> lock(link.mutex);
        port = link.port;
    }
    if (port) {
        link.lost = false;
        int err = port->probe();
        if (err == 0) return;
        std::string reason = errorText(err);
        if (reason.size() > 500) reason.resize(500);
        termMessagef(*link.out, "COM error %d %s", err, reason.c_str());
        port.reset();
        link.lost = true;
        portClose(link);
        return;
    }
    if (link.lost) portOpen(link, true);  // clears the lost flag once it opens
}
