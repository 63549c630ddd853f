// The debug menu's "open com": shows under which name the processor's USB port has appeared.
//
// usbSerialDevices lists the USB serial device nodes in a folder (ttyACM* and ttyUSB*, sorted; on
// Windows every COM port); probeDeviceLine opens one without becoming its controlling terminal,
// reports the descriptor, the error number and the system's text for it ("ok" when it opened), and
// closes it again (platform/serial_port_names.h).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> usbSerialDevices(const std::string& folder = "/dev");

// "<name>: <descriptor> <errno>= <text>"
std::string probeDeviceLine(const std::string& path);
