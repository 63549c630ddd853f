// When the data page asks the board for values: "a 5,200" (model S) or "a 2" (the others) at most
// every 11 ticks of 100 ms, and never while the previous answer is still coming in, so a slow line
// (16 channels take 0.42 s a line at 9600 baud) never piles answers up and the shown values stay
// fresh.
//
// The previous answer is in when as many value lines came as were asked for, or when no value line
// came for a while after the last one (twice the longest gap between its lines or the first line's
// delay, at least 300 ms: the board may send fewer lines than asked), or when none came at all within the answer
// time-out (3 s, longer once the board's first line has been seen to take longer).
#pragma once

#include <cstdint>
#include <string>

#include "inputs/online_values.h"

inline constexpr int kPollTicks = 10;            // a poll when the counter is above this
inline constexpr std::int64_t kPollQuietMs = 300;
inline constexpr std::int64_t kPollAnswerMs = 3000;
inline constexpr std::int64_t kPollLongestWaitMs = 60000;

struct DataPoll {
    int ticks = 0;
    bool waiting = false;             // a poll's answer is not in yet
    std::int64_t sentMs = 0;
    int requested = 0;                // lines asked for
    std::int64_t answerTimeoutMs = kPollAnswerMs;
};

// "a 5,200" on model S (and later letters), else "a 2"; the lines it asks for.
std::string pollCommand(char model);
int pollLines(char model);

// Whether the previous answer is in at nowMs.
bool answerIn(DataPoll& poll, const LineArrivals& arrivals, std::int64_t nowMs);

// One 100 ms tick: counts it; true when a poll is to be sent now (the caller sends it, calls
// pollSent and marks the arrivals).
bool pollTick(DataPoll& poll, const LineArrivals& arrivals, std::int64_t nowMs);
void pollSent(DataPoll& poll, char model, std::int64_t nowMs);
