// vornctl ports: the serial devices found, with the USB vendor and product where sysfs has them.
#include <filesystem>
#include <fstream>

#include "core/link.h"
#include "vornctl/cli.h"
#include "vornctl/console_output.h"

namespace {

namespace fs = std::filesystem;

// Only the first line is read. A missing or unreadable file gives an empty string, because getline
// on a failed stream leaves the line empty.
std::string firstLineOf(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// " 0403:6001 FT232R USB UART" for a USB device, else "".
std::string usbDescription(const std::string& device) {
    const std::string name = fs::path(device).filename().string();
    std::error_code ec;
    // If the tty has no sysfs device entry, ec is set, the loop never runs and the description is
    // empty.
    fs::path dir = fs::canonical("/sys/class/tty/" + name + "/device", ec);
    // Checks the device directory and at most three parents for the node that carries idVendor. An
    // error from exists sets ec and ends the search.
    for (int level = 0; !ec && level < 4 && !dir.empty(); ++level, dir = dir.parent_path()) {
        if (!fs::exists(dir / "idVendor", ec)) continue;
        std::string text = " " + firstLineOf(dir / "idVendor") + ":" + firstLineOf(dir / "idProduct");
        const std::string product = firstLineOf(dir / "product");
        if (!product.empty()) text += " " + product;
        return text;
    }
    return {};
}

}  // namespace

int runPorts(const GlobalOptions& options, ConsoleOutput& console) {
    if (!options.args.empty()) {
        console.error("vornctl ports: takes no arguments");
        return kExitUsage;
    }
    for (const std::string& name : portListFill(options.port).names) {
        // This entry of the port list is a network choice, not a serial device, so it is not
        // printed.
        if (name == "tcp/ip") continue;
        console.result(name + usbDescription(name) + "\n");
    }
    return kExitOk;
}
