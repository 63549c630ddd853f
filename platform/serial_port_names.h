// Which serial ports this computer has, by the names the user picks from and types.
//
// On Linux the ports are device nodes in /dev: the built-in ttyS ports that have hardware behind
// them, then the USB adapters and processors (ttyUSB*, ttyACM*), sorted so that ttyUSB10 follows
// ttyUSB9. On Windows they are COM ports (platform/win/com_ports.h), COM2 before COM10.
// probeSerialDevice opens a port once, the way the debug menu's "open com" shows whether a
// processor's USB port has appeared under a name.
#pragma once

#include <string>
#include <vector>

// The ports of the system, in number order ("/dev/ttyS0", "/dev/ttyUSB0" or "COM1", "COM10").
std::vector<std::string> systemSerialPorts();

// True when name leads to a device: a node that exists on Linux, a COM port of the system on
// Windows (a name without a device behind it gets "no such device" rather than an open error).
bool serialDeviceExists(const std::string& name);

// The USB serial ports: on Linux the ttyACM* and ttyUSB* nodes in folder, sorted; on Windows every
// COM port of the system (the folder is not used: a USB port has a COM name like any other).
std::vector<std::string> usbSerialPorts(const std::string& folder = "/dev");

// Opens the port for reading and writing (without becoming its controlling terminal) and closes it
// again. handle: the descriptor (or handle number) it had, -1 when it did not open; error: the
// errno value of the failure, 0 when it opened.
struct SerialProbe {
    long long handle = -1;
    int error = 0;
};
SerialProbe probeSerialDevice(const std::string& path);
