#include "transfer/usb_port_probe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

#include "core/term_output.h"

std::vector<std::string> usbSerialDevices(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ttyACM", 0) == 0 || name.rfind("ttyUSB", 0) == 0) found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string probeDeviceLine(const std::string& path) {
    errno = 0;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const int error = fd < 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
    std::string text = error == 0 ? std::string("ok") : std::string(std::strerror(error));
    text = text.substr(0, text.find_first_of("\r\n"));
    return strFormat("%s: %d %d= %s", path.c_str(), fd, error, text.c_str());
}
