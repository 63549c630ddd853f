// Serial port names on Linux: the device nodes of /dev; see serial_port_names.h.
#include "platform/serial_port_names.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "ttyUSB10" sorts after "ttyUSB9".
bool naturalLess(const std::string& a, const std::string& b) {
    // Splits a name into its text stem and the number in its trailing digits, or -1 when there are
    // none; the pairs compare by stem first, then by number. For example, "ttyUSB10" gives
    // ("ttyUSB", 10) and "ttyUSB9" gives ("ttyUSB", 9), so ttyUSB9 sorts first, while "ttyS" gives
    // ("ttyS", -1).
    auto split = [](const std::string& s) {
        std::size_t i = s.find_last_not_of("0123456789");
        std::size_t stem = i == std::string::npos ? 0 : i + 1;
        long n = stem < s.size() ? std::stol(s.substr(stem)) : -1;
        return std::make_pair(s.substr(0, stem), n);
    };
    return split(a) < split(b);
}

// A ttyS device that the driver registered without hardware behind it has uart type 0.
bool ttySHasHardware(const std::string& name) {
    // Reads the uart type number that the kernel publishes under /sys/class/tty. A missing file or
    // an unreadable number counts as no hardware.
    std::ifstream type("/sys/class/tty/" + name + "/type");
    int t = 0;
    return type && (type >> t) && t != 0;
}

bool isUsbName(const std::string& name) { return name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0; }

}  // namespace

std::vector<std::string> systemSerialPorts() {
    std::vector<std::string> found;
    std::error_code ec;
    // If /dev cannot be read, the error goes into ec and the loop runs zero times, so the result
    // is an empty list rather than an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        std::string name = entry.path().filename().string();
        // The size check drops a bare "ttyS" node. Because && stops early, the sysfs file is read
        // only for ttyS names.
        bool builtin = name.rfind("ttyS", 0) == 0 && name.size() > 4 && ttySHasHardware(name);
        if (isUsbName(name) || builtin) found.push_back(name);
    }
    // The sort runs on the bare names and the "/dev/" prefix is added after it. Stems compare as
    // plain strings, so ttyACM* comes before ttyS*, which comes before ttyUSB*.
    std::sort(found.begin(), found.end(), naturalLess);
    for (auto& name : found) name = "/dev/" + name;
    return found;
}

bool serialDeviceExists(const std::string& name) {
    struct stat st {};
    // Any successful stat counts, whatever kind of file it is. A missing node or a path that
    // cannot be reached gives false.
    return ::stat(name.c_str(), &st) == 0;
}

std::vector<std::string> usbSerialPorts(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (isUsbName(entry.path().filename().string())) found.push_back(entry.path().string());
    // This is a plain string sort, unlike systemSerialPorts, so ttyUSB10 sorts before ttyUSB9.
    // Entries keep the folder exactly as it was given.
    std::sort(found.begin(), found.end());
    return found;
}

SerialProbe probeSerialDevice(const std::string& path) {
    // errno is cleared so that error holds exactly open's code when open fails.
    errno = 0;
    // O_NOCTTY keeps the port from becoming the process's controlling terminal. O_NONBLOCK lets
    // open return without waiting for modem carrier.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    SerialProbe probe;
    probe.handle = fd;
    probe.error = fd < 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
    return probe;
}
