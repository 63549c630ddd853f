// Serial port names on Windows: the system's COM ports; see serial_port_names.h.
#include "platform/serial_port_names.h"

#include "platform/win/com_ports.h"
#include "platform/win/win_text.h"

#include <algorithm>
#include <cctype>
#include <windows.h>

namespace {

// "\\.\com10" and "com10" alike as "COM10".
std::string plainComName(std::string name) {
    // A leading "\\.\" device prefix is dropped and the rest raised to upper case, so the name
    // compares equal to a listed port name.
    if (name.rfind("\\\\.\\", 0) == 0) name.erase(0, 4);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

std::vector<std::string> systemSerialPorts() { return systemComPorts(); }

bool serialDeviceExists(const std::string& name) {
    const std::vector<std::string> ports = systemComPorts();
    // A name found in the system list counts without touching the device; any other name is
    // checked by asking the device path for its attributes.
    if (std::find(ports.begin(), ports.end(), plainComName(name)) != ports.end()) return true;
    return ::GetFileAttributesW(widen(comDevicePath(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The folder argument is ignored: every USB serial adapter shows up as a COM port, so this is the
// same list as systemSerialPorts.
std::vector<std::string> usbSerialPorts(const std::string&) { return systemComPorts(); }

SerialProbe probeSerialDevice(const std::string& path) {
    SerialProbe probe;
    HANDLE handle = ::CreateFileW(widen(comDevicePath(path)).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // Access denied and a sharing violation both mean another program holds the port, so both
        // are reported as EBUSY.
        probe.error = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ? EBUSY : errnoFromWin(code);
        return probe;
    }
    // The handle value only marks that the open succeeded; the port is closed again at once and is
    // not kept.
    probe.handle = static_cast<long long>(reinterpret_cast<std::intptr_t>(handle));
    ::CloseHandle(handle);
    return probe;
}
