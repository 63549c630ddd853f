// The C library's thread-safe calls on Linux; see c_library.h.
#include "platform/c_library.h"

#include <cstring>

std::tm localCalendarTime(std::time_t when) {
    std::tm tm{};
    if (!localtime_r(&when, &tm)) tm = std::tm{};
    return tm;
}

std::string errorText(int error) {
    char buffer[512];
    return strerror_r(error, buffer, sizeof buffer);  // the GNU form returns the text
}
