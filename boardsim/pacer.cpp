/*
 * Meters output bytes against a simulated serial line whose busy-until time is lineFree. The
 * caller asks pacerAllowance how many bytes may go, reports them with pacerSent, and sleeps until
 * pacerWakeTime. Pauses, held times and bookings of incoming bytes push lineFree forward the same
 * way.
 */
#include "pacer.h"

#include <algorithm>

namespace vorn::boardsim {

std::int64_t lineTimeNs(int baud, std::size_t count) {
    if (baud <= 0) return 0;
    // Rounded up, so that after lineTimeNs(n) the allowance holds all n bytes.
    auto ns = static_cast<long double>(count) * 1e10L / baud;
    auto whole = static_cast<std::int64_t>(ns);
    return whole < ns ? whole + 1 : whole;
}

void pacerSetBaud(Pacer& pacer, int baud) { pacer.baud = baud > 0 ? baud : 0; }

std::size_t pacerAllowance(Pacer& pacer, std::int64_t now, std::size_t pending) {
    if (pending == 0) {
        pacer.idle = true;
        return 0;
    }
    if (pacer.baud == 0) return now >= pacer.lineFree ? pending : 0;
    if (pacer.idle) {
        pacer.idle = false;
        pacer.lineFree = std::max(pacer.lineFree, now);
    }
    // A wake-up later than kMaxCatchUpNs past lineFree counts only the last 50 ms, so at most that
    // much line time is released at once.
    pacer.lineFree = std::max(pacer.lineFree, now - kMaxCatchUpNs);
    if (now <= pacer.lineFree) return 0;
    // Bytes whose last bit is on the line by now.
    auto n = static_cast<std::size_t>(static_cast<long double>(now - pacer.lineFree) * pacer.baud / 1e10L);
    return std::min(n, pending);
}

void pacerSent(Pacer& pacer, std::size_t count) { pacer.lineFree += lineTimeNs(pacer.baud, count); }

void pacerPause(Pacer& pacer, std::int64_t now, int ms) {
    pacer.lineFree = std::max(pacer.lineFree, now) + static_cast<std::int64_t>(ms) * 1'000'000;
    pacer.idle = false;
}

std::int64_t pacerBook(Pacer& pacer, std::int64_t now, std::size_t count) {
    pacer.lineFree = std::max(pacer.lineFree, now) + lineTimeNs(pacer.baud, count);
    return pacer.lineFree;
}

void pacerHoldUntil(Pacer& pacer, std::int64_t time) {
    pacer.lineFree = std::max(pacer.lineFree, time);
    pacer.idle = false;
}

std::int64_t pacerWakeTime(const Pacer& pacer, std::int64_t now, std::size_t pending) {
    if (pending == 0) return now;
    if (pacer.baud == 0) return std::max(now, pacer.lineFree);
    // About a millisecond of bytes: 115200 baud gives 11, and 9600 gives 0, raised to 1.
    std::size_t step = std::max<std::size_t>(1, static_cast<std::size_t>(pacer.baud) / 10000);
    std::int64_t start = pacer.idle ? now : std::max(pacer.lineFree, now - kMaxCatchUpNs);
    return std::max(now, start + lineTimeNs(pacer.baud, std::min(step, pending)));
}

}  // namespace vorn::boardsim
