// The system clock; see clock.h.
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace {

class SystemClock : public Clock {
public:
    // Steady-clock milliseconds from an unspecified start: only differences between readings mean
    // anything.
    std::int64_t monotonicMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::int64_t wallMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    void sleepMs(int ms) override {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

}  // namespace

// One instance, made on the first call and shared by all callers.
Clock& systemClock() {
    static SystemClock clock;
    return clock;
}
