// The debug menu's "open com": shows under which name the processor's USB port has appeared.
//
// The ports come from usbSerialPorts (platform/serial_port_names.h: ttyACM* and ttyUSB*, sorted;
// on Windows every COM port); probeDeviceLine opens one without becoming its controlling terminal,
// reports the descriptor, the error number and the system's text for it ("ok" when it opened), and
// closes it again.
#pragma once

#include <string>

// "<name>: <descriptor> <errno>= <text>"
std::string probeDeviceLine(const std::string& path);
