// The data page's poll pacing.
#include "inputs/data_poll.h"

#include <algorithm>

std::string pollCommand(char model) { return model >= 'S' ? "a 5,200" : "a 2"; }

int pollLines(char model) { return model >= 'S' ? 5 : 2; }

bool answerIn(DataPoll& poll, const LineArrivals& arrivals, std::int64_t nowMs) {
    if (!poll.waiting) return true;
    if (nowMs - poll.sentMs >= kPollLongestWaitMs) return true;
    if (arrivals.lines == 0) return nowMs - poll.sentMs >= poll.answerTimeoutMs;
    // The first line's delay tells how long this board takes to start answering.
    poll.answerTimeoutMs = std::max(poll.answerTimeoutMs, 2 * (arrivals.firstMs - poll.sentMs));
    poll.answerTimeoutMs = std::min(poll.answerTimeoutMs, kPollLongestWaitMs);
    if (arrivals.lines >= static_cast<std::uint64_t>(poll.requested)) return true;
    // A line takes about as long as the first one took to come, and they come about as far apart
    // as they have so far: wait twice that before taking the answer as complete.
    const std::int64_t quiet = std::max({kPollQuietMs, 2 * arrivals.longestGapMs, 2 * (arrivals.firstMs - poll.sentMs)});
    return nowMs - arrivals.lastMs >= quiet;
}

bool pollTick(DataPoll& poll, const LineArrivals& arrivals, std::int64_t nowMs) {
    ++poll.ticks;
    if (poll.ticks <= kPollTicks) return false;
    if (!answerIn(poll, arrivals, nowMs)) return false;
    poll.waiting = false;
    return true;
}

void pollSent(DataPoll& poll, char model, std::int64_t nowMs) {
    poll.ticks = 0;
    poll.waiting = true;
    poll.sentMs = nowMs;
    poll.requested = pollLines(model);
}
