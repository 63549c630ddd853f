// Pacing of the board's output as on a serial line: baud / 10 bytes per second, handed out in
// small steps (about a millisecond of line time each), never in bursts. Times are nanoseconds of
// a monotonic clock supplied by the caller, so tests can drive it with a fake clock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn::boardsim {

struct Pacer {
    int baud = 0;               // 0: unpaced, everything goes out at once
    std::int64_t lineFree = 0;  // when the line has sent every byte handed out so far
    bool idle = true;           // nothing was waiting at the last look
};

// Most line time a late wake-up may make up at once; beyond that the line simply lost time.
inline constexpr std::int64_t kMaxCatchUpNs = 50'000'000;

void pacerSetBaud(Pacer& pacer, int baud);

// How many of `pending` bytes may be written at `now`.
std::size_t pacerAllowance(Pacer& pacer, std::int64_t now, std::size_t pending);

// `count` bytes were written.
void pacerSent(Pacer& pacer, std::size_t count);

// The line stays quiet for `ms` milliseconds from now (or from when it is free).
void pacerPause(Pacer& pacer, std::int64_t now, int ms);

// Books `count` bytes coming the other way on the line (what the PC sends): they take the line
// from when it is free, or from now; returns when the last of them has arrived.
std::int64_t pacerBook(Pacer& pacer, std::int64_t now, std::size_t count);

// Nothing is sent before `time` (an answer cannot leave before its question has arrived).
void pacerHoldUntil(Pacer& pacer, std::int64_t time);

// When the caller should look again with `pending` bytes waiting: after the next step of about
// a millisecond of line time (or all of `pending`, when less). Equal to `now` when unpaced.
std::int64_t pacerWakeTime(const Pacer& pacer, std::int64_t now, std::size_t pending);

// Nanoseconds of line time for `count` bytes at `baud` (10 bits a byte).
std::int64_t lineTimeNs(int baud, std::size_t count);

}  // namespace vorn::boardsim
