// The C library's thread-safe calls on Windows; see c_library.h.
#include "platform/c_library.h"

#include <cstring>

std::tm localCalendarTime(std::time_t when) {
    std::tm tm{};
    if (localtime_s(&tm, &when) != 0) tm = std::tm{};
    return tm;
}

std::string errorText(int error) {
    char buffer[512];
    if (strerror_s(buffer, sizeof buffer, error) != 0) return "Unknown error " + std::to_string(error);
    return buffer;
}
