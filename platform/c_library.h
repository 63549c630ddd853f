// The C library calls whose thread-safe forms differ between the systems: the local calendar time
// of a moment (localtime_r on Linux, localtime_s on Windows) and the system's text for an errno
// value (strerror_r, strerror_s). Both are safe to call from any thread.
#pragma once

#include <ctime>
#include <string>

// The broken-down local time of when (all zero when the system cannot convert it).
std::tm localCalendarTime(std::time_t when);

// The system's words for an errno value, e.g. "No such file or directory".
std::string errorText(int error);
