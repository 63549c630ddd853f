// The board's real-time clock: a calendar clock kept as an offset from the host's local wall
// time, which the run loop supplies (tests supply their own). "ti=hhmmss" and "dt=yymmdd" set it;
// "ti" reports it as "ti=hhmmss dt=yymmdd".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::boardsim {

struct BoardClock {
    std::int64_t offsetMs = 0;  // board time minus host local wall time
};

// Milliseconds since 1970-01-01 00:00 of a calendar date and time (no time zone).
std::int64_t calendarMs(int year, int month, int day, int hour, int minute, int second);

// Sets the time of day from "hhmmss"; false (clock unchanged) when malformed.
bool setClockTime(BoardClock& clock, std::int64_t hostMs, std::string_view hhmmss);
// Sets the date from "yymmdd" (years 2000..2099); false when malformed.
bool setClockDate(BoardClock& clock, std::int64_t hostMs, std::string_view yymmdd);

// "ti=hhmmss dt=yymmdd" of the board's clock; with milliseconds "ti=hhmmss dt=yymmdd ms=mmm".
std::string clockReport(const BoardClock& clock, std::int64_t hostMs, bool milliseconds = false);

}  // namespace vorn::boardsim
