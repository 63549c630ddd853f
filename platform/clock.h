// Time for the programs: a monotonic clock for time-outs and intervals, the wall clock for time
// stamps, and sleeping. Code takes a Clock& so that tests can hand it a ManualClock and step time
// by hand instead of waiting.
#pragma once

#include <atomic>
#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds of a monotonic clock (never jumps back).
    virtual std::int64_t monotonicMs() const = 0;
    // Milliseconds since 1970-01-01 UTC.
    virtual std::int64_t wallMs() const = 0;
    virtual void sleepMs(int ms) = 0;
};

// The system's clocks.
Clock& systemClock();

// A clock that moves only when told: sleepMs advances it at once.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::int64_t monotonicStart = 0, std::int64_t wallStart = 0)
        : mono_(monotonicStart), wall_(wallStart) {}
    std::int64_t monotonicMs() const override { return mono_; }
    std::int64_t wallMs() const override { return wall_; }
    void sleepMs(int ms) override { advance(ms); }
    void advance(std::int64_t ms) {
        mono_ += ms;
        wall_ += ms;
    }
    void setWall(std::int64_t ms) { wall_ = ms; }

private:
    std::atomic<std::int64_t> mono_;
    std::atomic<std::int64_t> wall_;
};
