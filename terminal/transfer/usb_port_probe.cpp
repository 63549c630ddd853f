/*
 * Opens one device through probeSerialDevice and turns its descriptor, error number and the
 * system's text for that error into a single report line.
 */
#include "transfer/usb_port_probe.h"

#include "core/term_output.h"
#include "platform/c_library.h"
#include "platform/serial_port_names.h"

std::string probeDeviceLine(const std::string& path) {
    const SerialProbe probe = probeSerialDevice(path);
    std::string text = probe.error == 0 ? std::string("ok") : errorText(probe.error);
    // Only the first line of the system's text is kept, so the report stays on one line.
    text = text.substr(0, text.find_first_of("\r\n"));
    return strFormat("%s: %lld %d= %s", path.c_str(), probe.handle, probe.error, text.c_str());
}
