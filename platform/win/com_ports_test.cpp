// COM port names: the device path for COM10 and above, and the system's list in number order.
#include "platform/win/com_ports.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Only names of the form "COM" plus digits, in any case, get the device prefix; device paths and
// other names come back unchanged.
TEST(ComPorts, NamesBecomeDevicePaths) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "\\\\.\\COM1"},
        {"COM10", "\\\\.\\COM10"},
        {"com255", "\\\\.\\com255"},
        {"\\\\.\\COM12", "\\\\.\\COM12"},  // already a device path
        {"COM", "COM"},
        {"COMX", "COMX"},
        {"COM1a", "COM1a"},
        {"tcp/ip", "tcp/ip"},
        {"C:/data/file.txt", "C:/data/file.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(comDevicePath(c.name), c.path) << c.name;
}

TEST(ComPorts, SystemListIsInNumberOrderAndHoldsTheTestPort) {
    const std::vector<std::string> ports = systemComPorts();
    // The number is read from after the first three characters, matching the sort key of
    // `systemComPorts`.
    auto number = [](const std::string& name) { return std::atoi(name.c_str() + 3); };
    EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end(),
                               [&](const std::string& a, const std::string& b) { return number(a) < number(b); }));
    for (const auto& p : ports) EXPECT_EQ(p.rfind("COM", 0), 0u) << p;
    // The port named in `VORN_TEST_COM` is checked only when that variable is set.
    if (const char* port = std::getenv("VORN_TEST_COM")) {
        EXPECT_NE(std::find(ports.begin(), ports.end(), std::string(port)), ports.end()) << port;
    }
}

}  // namespace
