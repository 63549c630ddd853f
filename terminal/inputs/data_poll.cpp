// The data page's poll pacing.
#include "inputs/data_poll.h"

#include <algorithm>
#include <string>

std::string pollCommand(char model) { return pollCommand(model, pollLines(model)); }

int pollLines(char model) { return model >= 'S' ? 5 : 2; }

int pollLineCount(const DataPoll& poll, char model) {
    const int usual = pollLines(model);
    const std::size_t bytes = poll.lastLineBytes ? poll.lastLineBytes : poll.expectedLineBytes;
    if (poll.bytesPerSecond <= 0 || bytes == 0) return usual;
    const std::int64_t lineMs = static_cast<std::int64_t>(bytes) * 1000 / poll.bytesPerSecond;
    if (lineMs <= 0) return usual;
    return static_cast<int>(std::clamp<std::int64_t>(kPollIntervalMs / lineMs, 1, usual));
}

std::string pollCommand(char model, int lines) {
    const std::string n = std::to_string(std::max(1, lines));
    return model >= 'S' ? "a " + n + ",200" : "a " + n;
}

std::string pollCommand(const DataPoll& poll, char model) { return pollCommand(model, pollLineCount(poll, model)); }

bool answerIn(DataPoll& poll, const LineArrivals& arrivals, std::int64_t nowMs) {
    const std::uint64_t fresh = arrivals.lines - std::min(arrivals.lines, poll.seenLines);
    poll.seenLines = arrivals.lines;
    if (arrivals.lastBytes) poll.lastLineBytes = arrivals.lastBytes;
    poll.owed = static_cast<int>(
        std::max<std::int64_t>(0, poll.owed - static_cast<std::int64_t>(std::min<std::uint64_t>(fresh, 1000))));
    if (!poll.waiting || poll.owed == 0) return true;
    // The time a line like the last one takes on a line of known speed.
    const std::size_t bytes = arrivals.lastBytes ? arrivals.lastBytes : poll.expectedLineBytes;
    const std::int64_t lineMs =
        poll.bytesPerSecond > 0 ? static_cast<std::int64_t>(bytes) * 1000 / poll.bytesPerSecond : 0;
    const bool lineSincePoll = arrivals.lines > 0 && arrivals.lastMs >= poll.sentMs;
    if (!lineSincePoll) {
        // Nothing yet: a silent board is asked again after the answer time-out.
        const std::int64_t timeout = std::clamp<std::int64_t>(std::max(2 * poll.firstDelayMs, 2 * lineMs + 1000),
                                                              kPollAnswerMs, kPollLongestWaitMs);
        return nowMs - poll.sentMs >= timeout;  // the lines stay owed: a slow board's still come
    }
    if (!poll.firstSeen) {
        poll.firstSeen = true;
        poll.firstDelayMs = arrivals.lastMs - poll.sentMs;
    }
    // Lines are still coming while the line is not quiet for longer than their spacing.
    const std::int64_t quiet = std::clamp<std::int64_t>(
        std::max({2 * arrivals.gapMs, 2 * poll.firstDelayMs, lineMs * 3 / 2 + 400}), kPollQuietMs, kPollLongestWaitMs);
    if (nowMs - arrivals.lastMs < quiet) return false;
    poll.owed = 0;  // the board sent fewer lines than asked
    return true;
}

bool pollTick(DataPoll& poll, const LineArrivals& arrivals, std::int64_t nowMs) {
    ++poll.ticks;
    const bool in = answerIn(poll, arrivals, nowMs);
    if (poll.ticks <= kPollTicks || !in) return false;
    poll.waiting = false;
    return true;
}

void pollSent(DataPoll& poll, char model, std::int64_t nowMs) {
    poll.ticks = 0;
    poll.waiting = true;
    poll.sentMs = nowMs;
    poll.owed += pollLineCount(poll, model);
    poll.firstSeen = false;
}
