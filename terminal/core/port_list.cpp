// The ports offered to the user: the system's serial devices, the COM setting's device when it
// exists (a simulator's pseudo-terminal, say), then "tcp/ip".
#include "core/link.h"

#include <algorithm>

#include "platform/serial_port_names.h"

PortList portListFill(const std::string& comText) {
    PortList list;
    list.names = systemSerialPorts();
    if (!comText.empty() && comText != "tcp/ip" && serialDeviceExists(comText) &&
        std::find(list.names.begin(), list.names.end(), comText) == list.names.end())
        list.names.push_back(comText);
    list.names.push_back("tcp/ip");
    auto it = std::find(list.names.begin(), list.names.end(), comText);
    list.selectedIndex = it == list.names.end() ? 0 : static_cast<int>(it - list.names.begin());
    return list;
}
