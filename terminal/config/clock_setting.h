// Setting the board's clock from the PC (Configuration menu 865, 866, 867 and the 865 toolbar
// button) and the debugging comparison of the clock the board reports with the PC's.
//
// dateTimeLine is the pure formatter of the clock command; sendDateTime prints and writes it now
// (mode 0), one hour back (mode 1) or at the next whole second (mode 2). Mode 2 waits on a worker
// thread of its own, so the GUI never stops; the worker writes the line as soon as the second
// begins. clockCheck runs on the receive thread for every board line while the LF-on-Enter debug
// option is on: it takes "ti=hhmmss" lines, prints the difference to the PC's local time of day and
// keeps a running average. One ClockSetting per program (tests make their own).
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/date_text.h"
#include "core/term_context.h"

inline constexpr int kCmdSendTime = 865;          // now
inline constexpr int kCmdSendTimeHourBack = 866;  // one hour earlier
inline constexpr int kCmdSendTimeAtSecond = 867;  // at the next whole second

// "ti=hhmmss dt=yymmdd" of a local time, followed by the suffix.
std::string dateTimeLine(const LocalTime& t, std::string_view suffix = {});
// The calendar time a mode 0 or 1 command states for `now` (mode 1: 3600 s earlier).
std::time_t dateTimeFor(int mode, std::time_t now);

// The time of day in milliseconds a clock line states: "ti=" and six digits hhmmss; nothing for
// any other line (it is left to the configuration parser).
std::optional<std::int64_t> clockLineTargetMs(std::string_view line);
// A difference of two times of day folded into [-12 h, +12 h): 00:00:00.5 against 23:59:59 is
// 1.5 s, not a day.
std::int64_t foldDayDeltaMs(std::int64_t deltaMs);
// The PC's local time of day in milliseconds (system time zone, daylight saving included).
std::int64_t localMsOfDay();

struct ClockSetting {
    TermContext* ctx = nullptr;                       // link and out
    const std::atomic<bool>* checkEnabled = nullptr;  // the LF-on-Enter option; null: off

    // clockCheck's running sum and count (receive thread only).
    std::int64_t sumMs = 0;
    std::int64_t count = 0;

    // Mode 2's worker; waiting while it has not written yet.
    std::mutex workerMutex;
    std::thread worker;
    std::atomic<bool> waiting{false};

    ClockSetting() = default;
    ClockSetting(const ClockSetting&) = delete;
    ClockSetting& operator=(const ClockSetting&) = delete;
    ~ClockSetting();
};

// Prints the clock command and writes it with "\n" to the link. Mode 0 now, 1 one hour back, 2 at
// the start of the next second (returns at once; the worker writes; a second request while one
// waits is ignored and returns 0). Returns 1 when written (mode 2: when the wait began).
int sendDateTime(ClockSetting& clock, int mode, std::string_view suffix = {});
// Waits until a mode-2 worker has written (tests, shutdown).
void clockWaitIdle(ClockSetting& clock);

// The comparison for one received line, with the PC's time of day given: whether the line was
// consumed. Pure apart from printing through clock.ctx->out.
bool clockCheckAt(ClockSetting& clock, std::string_view line, std::int64_t pcMsOfDay);
// clockCheckAt with the PC's clock, only while the check is enabled.
bool clockCheck(ClockSetting& clock, std::string_view line);
