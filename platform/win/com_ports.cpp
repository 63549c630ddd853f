// COM port names; see com_ports.h.
#include "platform/win/com_ports.h"

#include "platform/win/win_text.h"

#include <algorithm>
#include <cctype>
#include <windows.h>

namespace {

// The number of "COMn", 0 when the name is not of that form.
int comNumber(const std::string& name) {
    if (name.size() < 4 || std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(name[2])) != 'M')
        return 0;
    int n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || n > 9999) return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

}  // namespace

std::string comDevicePath(const std::string& name) {
    if (comNumber(name) > 0) return "\\\\.\\" + name;
    return name;
}

namespace {

// The names under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, where drivers register their ports.
void addRegisteredPorts(std::vector<std::string>& ports) {
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        wchar_t value[64] = {};
        DWORD valueBytes = sizeof value - sizeof(wchar_t);
        DWORD type = 0;
        const LONG rc =
            ::RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(value), &valueBytes);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc == ERROR_SUCCESS && type == REG_SZ) ports.push_back(narrow(value));
    }
    ::RegCloseKey(key);
}

// "COMn" names of the device namespace (QueryDosDevice with no name lists them all, 0-separated).
void addDosDevicePorts(std::vector<std::string>& ports) {
    std::vector<wchar_t> names(65536);
    DWORD n = 0;
    for (;;) {
        n = ::QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size()));
        if (n != 0 || ::GetLastError() != ERROR_INSUFFICIENT_BUFFER || names.size() > (1u << 24)) break;
        names.resize(names.size() * 4);
    }
    for (std::size_t i = 0; i < n && names[i] != 0;) {
        std::wstring entry(&names[i]);
        i += entry.size() + 1;
        ports.push_back(narrow(entry));
    }
}

// COM1..COM99 that open, or that are refused because a program holds them: ports that no driver
// registered (a virtual port, or wine's COM names for devices it was pointed at) are found too.
void addProbedPorts(std::vector<std::string>& ports) {
    for (int n = 1; n <= 99; ++n) {
        const std::wstring path = L"\\\\.\\COM" + std::to_wstring(n);
        HANDLE handle =
            ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
            ports.push_back("COM" + std::to_string(n));
        } else if (::GetLastError() == ERROR_ACCESS_DENIED) {
            ports.push_back("COM" + std::to_string(n));
        }
    }
}

}  // namespace

std::vector<std::string> systemComPorts() {
    std::vector<std::string> found;
    addRegisteredPorts(found);
    addDosDevicePorts(found);
    addProbedPorts(found);
    std::vector<std::string> ports;
    for (std::string name : found) {
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (comNumber(name) > 0) ports.push_back(name);
    }
    std::sort(ports.begin(), ports.end(),
              [](const std::string& a, const std::string& b) { return comNumber(a) < comNumber(b); });
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}
