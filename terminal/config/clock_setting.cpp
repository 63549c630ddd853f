/*
 * Builds the board's clock command, writes it over the link, and compares clock lines the board
 * reports with the PC's time of day. For modes 0 and 1, sendDateTime formats the line with
 * dateTimeLine and writes it at once. For mode 2 it starts a worker thread that waits in
 * awaitNextSecond and writes when the second changes; workerMutex and the waiting flag keep it to
 * one worker. clockCheck and clockCheckAt read a "ti=" line with clockLineTargetMs, fold the
 * difference with foldDayDeltaMs, and add it to sumMs and count until a line containing " x"
 * prints the average. The destructor joins any pending worker.
 */
#include "config/clock_setting.h"

#include <cerrno>
#include <cstdio>
#include <time.h>

#include "core/link.h"
#include "platform/c_library.h"

namespace {

constexpr std::int64_t kDayMs = 86'400'000;

void print(ClockSetting& clock, const std::string& text) {
    // Printing is skipped when no context or no output is attached, so the functions also run
    // without a recorder.
    if (clock.ctx && clock.ctx->out) clock.ctx->out->termMessage(text);
}

int emit(ClockSetting& clock, const std::string& line) {
    print(clock, line);
    if (!clock.ctx || !clock.ctx->link) return 0;
    // The line is printed even when no context or link is present; the result is 1 only when
    // linkWriteText reports 1.
    return linkWriteText(*clock.ctx->link, line + "\n") == 1 ? 1 : 0;
}

// Sleeps until shortly before the next second of the calendar clock, then watches the seconds
// counter until it changes; returns the new second.
std::time_t awaitNextSecond() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::time_t first = now.tv_sec;
    // Wake 2 ms early (the sleep may overrun a little); the rest is watched.
    const timespec wake{first, 998'000'000};
    // If the current nanoseconds are already past 998 ms, the sleep is skipped and only the busy
    // loop below runs.
    if (now.tv_nsec < wake.tv_nsec)
        while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
        }
    // Spins on the realtime clock for the last few milliseconds, so the return follows the second
    // edge as closely as the clock reads allow.
    for (;;) {
        clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_sec != first) return now.tv_sec;
    }
}

}  // namespace

std::string dateTimeLine(const LocalTime& t, std::string_view suffix) {
    char text[64];
    // year % 100 gives two digits: 2100 is written as 00, as the formatter test expects.
    std::snprintf(text, sizeof text, "ti=%02d%02d%02d dt=%02d%02d%02d", t.hour, t.minute, t.second, t.year % 100,
                  t.month, t.day);
    std::string line = text;
    line += suffix;
    return line;
}

std::time_t dateTimeFor(int mode, std::time_t now) { return mode == 1 ? now - 3600 : now; }

std::optional<std::int64_t> clockLineTargetMs(std::string_view line) {
    // Needs "ti=" plus six more characters; only those six are checked, so anything after them,
    // such as " dt=..." or " x", is accepted.
    if (line.size() < 9 || line.substr(0, 3) != "ti=") return std::nullopt;
    int digits[6];
    for (int i = 0; i < 6; ++i) {
        const char c = line[3 + i];
        if (c < '0' || c > '9') return std::nullopt;
        digits[i] = c - '0';
    }
    const std::int64_t hh = digits[0] * 10 + digits[1];
    const std::int64_t mm = digits[2] * 10 + digits[3];
    const std::int64_t ss = digits[4] * 10 + digits[5];
    // Example: ti=235959 gives (23*3600 + 59*60 + 59) * 1000 = 86,399,000 ms.
    return (hh * 3600 + mm * 60 + ss) * 1000;
}

std::int64_t foldDayDeltaMs(std::int64_t deltaMs) {
    // C++ % keeps the dividend's sign, so a negative remainder is first moved into [0, day) and
    // then the upper half is moved down. Example: 500 - 86,399,000 = -86,398,500, plus a day is
    // 1,500, below half a day, so the result is 1,500.
    std::int64_t d = deltaMs % kDayMs;
    if (d < 0) d += kDayMs;
    if (d >= kDayMs / 2) d -= kDayMs;
    return d;
}

std::int64_t localMsOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::tm local = localCalendarTime(now.tv_sec);
    // Hours, minutes and seconds come from the local calendar; the milliseconds come from tv_nsec
    // of the same reading.
    return (static_cast<std::int64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
           now.tv_nsec / 1'000'000;
}

// Joins a pending mode-2 worker, so that thread never outlives the ClockSetting it captures by
// reference.
ClockSetting::~ClockSetting() { clockWaitIdle(*this); }

int sendDateTime(ClockSetting& clock, int mode, std::string_view suffix) {
    if (mode != 2) return emit(clock, dateTimeLine(localTimeOf(dateTimeFor(mode, std::time(nullptr))), suffix));
    std::lock_guard lock(clock.workerMutex);
    // A request while the worker still waits returns 0 and starts nothing.
    if (clock.waiting) return 0;
    // Joining the finished previous worker is required before assigning a new std::thread, since
    // assigning over a joinable thread calls std::terminate.
    if (clock.worker.joinable()) clock.worker.join();  // the last one has written already
    clock.waiting = true;
    clock.worker = std::thread([&clock, text = std::string(suffix)] {
        const std::time_t second = awaitNextSecond();
        emit(clock, dateTimeLine(localTimeOf(second), text));
        // Cleared only after the write, so a request arriving in between still sees waiting and is
        // refused.
        clock.waiting = false;
    });
    return 1;
}

void clockWaitIdle(ClockSetting& clock) {
    std::lock_guard lock(clock.workerMutex);
    // Holding workerMutex during the join makes a concurrent mode-2 request wait until the worker
    // has finished.
    if (clock.worker.joinable()) clock.worker.join();
}

bool clockCheckAt(ClockSetting& clock, std::string_view line, std::int64_t pcMsOfDay) {
    const auto target = clockLineTargetMs(line);
    if (!target) return false;
    // A positive delta means the PC's time is ahead of the time the board states.
    const std::int64_t delta = foldDayDeltaMs(pcMsOfDay - *target);
    char text[128];
    std::snprintf(text, sizeof text, "time tgt=%.3f pc=%.3f delta=%.3f", *target * 0.001, pcMsOfDay * 0.001,
                  delta * 0.001);
    print(clock, text);
    clock.sumMs += delta;
    ++clock.count;
    // A line containing " x" ends a series. The average is printed in seconds, both as is and with
    // 3600 added, and the sum and count restart. Example: deltas 500 and 1500 print "1.000
    // 3601.000".
    if (line.find(" x") != std::string_view::npos) {
        // count is at least 1 here, because it was incremented just above.
        const std::int64_t average = clock.sumMs / clock.count;
        std::snprintf(text, sizeof text, "time delta=%.3f %.3f", average * 0.001, average * 0.001 + 3600);
        print(clock, text);
        clock.sumMs = 0;
        clock.count = 0;
    }
    return true;
}

bool clockCheck(ClockSetting& clock, std::string_view line) {
    // A null checkEnabled counts as off; the atomic load lets the option change while the receive
    // thread reads it.
    if (!clock.checkEnabled || !clock.checkEnabled->load()) return false;
    return clockCheckAt(clock, line, localMsOfDay());
}
