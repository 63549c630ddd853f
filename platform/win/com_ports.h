// COM port names on Windows: the device path CreateFile needs for a name the user typed ("COM10"
// only opens as "\\.\COM10"), and the ports the system knows, in number order.
#pragma once

#include <string>
#include <vector>

// "COMn" (any case) becomes "\\.\COMn"; a name that already starts with "\\.\" and anything
// else are returned unchanged.
std::string comDevicePath(const std::string& name);

// The ports the system knows: the names drivers registered, the COMn names of the device namespace
// and COM1..COM99 probed one by one; sorted by number (COM2 before COM10).
std::vector<std::string> systemComPorts();
