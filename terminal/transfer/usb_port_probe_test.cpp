// The "open com" probe over a folder that stands for /dev.
#include "platform/serial_port_names.h"
#include "transfer/usb_port_probe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(UsbPortProbe, ListsUsbSerialNodesAndReportsEachOpen) {
    // The folder name carries the process id, so runs at the same time use separate folders, and
    // leftovers of an earlier run are cleared first.
    const fs::path dir = fs::temp_directory_path() / (std::to_string(::getpid()) + "_usb_probe");
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Empty regular files stand for device nodes; ttyS0 and a bare tty must not be listed.
    for (const char* name : {"ttyUSB1", "ttyACM0", "ttyS0", "tty", "ttyUSB0"}) std::ofstream(dir / name) << "";
    // With no permissions ttyUSB1 cannot be opened, which the denied case below relies on.
    fs::permissions(dir / "ttyUSB1", fs::perms::none);

    const std::vector<std::string> found = usbSerialPorts(dir.string());
    // The names come back sorted by full path: ACM before USB, USB0 before USB1.
    ASSERT_EQ(found, (std::vector<std::string>{(dir / "ttyACM0").string(), (dir / "ttyUSB0").string(),
                                               (dir / "ttyUSB1").string()}));
    const std::string good = probeDeviceLine(found[0]);
    EXPECT_EQ(good.rfind(found[0] + ": ", 0), 0u) << good;
    EXPECT_NE(good.find(" 0= ok"), std::string::npos) << good;
    EXPECT_EQ(good.find(": -1"), std::string::npos) << good;

    // ttyACM9 does not exist, so the line carries -1, ENOENT and the strerror text for it.
    const std::string missing = probeDeviceLine((dir / "ttyACM9").string());
    EXPECT_NE(missing.find(": -1 " + std::to_string(ENOENT) + "= " + std::strerror(ENOENT)), std::string::npos)
        << missing;
    if (::geteuid() != 0) {  // root opens anything
        const std::string denied = probeDeviceLine(found[2]);
        EXPECT_NE(denied.find(": -1 " + std::to_string(EACCES) + "= "), std::string::npos) << denied;
    }
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(usbSerialPorts((dir / "none").string()).empty());
    fs::remove_all(dir);
}

}  // namespace
