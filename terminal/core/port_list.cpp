// The ports offered to the user: the system's serial devices, the COM setting's device when it
// exists (a simulator's pseudo-terminal, say), then "tcp/ip".
#include "core/link.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// "ttyUSB10" sorts after "ttyUSB9".
bool naturalLess(const std::string& a, const std::string& b) {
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
    std::ifstream type("/sys/class/tty/" + name + "/type");
    int t = 0;
    return type && (type >> t) && t != 0;
}

}  // namespace

PortList portListFill(const std::string& comText) {
    PortList list;
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        std::string name = entry.path().filename().string();
        bool usb = name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0;
        bool builtin = name.rfind("ttyS", 0) == 0 && name.size() > 4 && ttySHasHardware(name);
        if (usb || builtin) found.push_back(name);
    }
    std::sort(found.begin(), found.end(), naturalLess);
    for (const auto& name : found) list.names.push_back("/dev/" + name);
    struct stat st {};
    if (!comText.empty() && comText != "tcp/ip" && ::stat(comText.c_str(), &st) == 0 &&
        std::find(list.names.begin(), list.names.end(), comText) == list.names.end())
        list.names.push_back(comText);
    list.names.push_back("tcp/ip");
    auto it = std::find(list.names.begin(), list.names.end(), comText);
    list.selectedIndex = it == list.names.end() ? 0 : static_cast<int>(it - list.names.begin());
    return list;
}
