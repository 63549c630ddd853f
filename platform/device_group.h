// The group that owns a device node: the group a user joins to be allowed to open the port
// ("dialout" for the serial ports of a Debian system, "tty" for pseudo-terminals).
#pragma once

#include <string>

// The name of the group owning path; its number as text when the group has no name; "" when the
// node cannot be examined.
std::string deviceGroupName(const std::string& path);
