// Windows has no device groups: a COM port that cannot be opened is in use by another program
// (SerialPort::open reports EBUSY), never a matter of group membership; see device_group.h.
#include "platform/device_group.h"

std::string deviceGroupName(const std::string&) { return {}; }
