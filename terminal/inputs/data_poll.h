// When the data page asks the board for values: "a 5,200" (model S) or "a 2" (the others) at most
// every 11 ticks of 100 ms, and never while the previous answer is still coming in, so a slow line
// (16 channels take 0.42 s a line at 9600 baud) never piles answers up and the shown values stay
// fresh.
//
// The previous answer is in when as many value lines came as were asked for (lines owed by earlier
// polls included), or when the line went quiet after a value line since the poll (the board may
// send fewer lines than asked), or when no value line came at all within the answer time-out. How
// long "quiet" and the time-out are follows what the line shows: twice the spacing of the lines
// and of the first line's delay, and, on a serial line of known speed, one and a half times the
// time a line like the last one takes to send plus 400 ms; at least 300 ms and 3 s. The count is
// never needed: quiet ends every wait.
//
// How many lines a poll asks for follows the line too: as many as it carries within the poll
// interval (at least one, at most the model's usual five or two), so on a slow line one poll's
// answer is in before the next poll is due and no line waits behind others ("a 1,200" for 200
// channels at 9600 baud, where a line takes 6 s). On a line of unknown speed (TCP) the usual count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "inputs/online_values.h"

inline constexpr int kPollTicks = 10;  // a poll when the counter is above this
inline constexpr std::int64_t kPollIntervalMs = (kPollTicks + 1) * 100;
inline constexpr std::int64_t kPollQuietMs = 300;
inline constexpr std::int64_t kPollAnswerMs = 3000;
inline constexpr std::int64_t kPollLongestWaitMs = 60000;

struct DataPoll {
    int ticks = 0;
    bool waiting = false;  // a poll's answer is not in yet
    std::int64_t sentMs = 0;
    int owed = 0;                       // lines asked for and not yet seen
    std::uint64_t seenLines = 0;        // arrivals counted so far
    bool firstSeen = true;              // the first line after the poll has been timed
    std::int64_t firstDelayMs = 0;      // the first line's delay after the last poll
    int bytesPerSecond = 0;             // the line's speed; 0 unknown (TCP)
    std::size_t expectedLineBytes = 0;  // a value line's length before one came (channels on)
    std::size_t lastLineBytes = 0;      // length of the last value line seen, 0 before one came
};

// About how long a value line of that many channels is (" a12: 4567890 1234.56 =123.45").
inline std::size_t expectedValueLineBytes(int channels) { return static_cast<std::size_t>(channels) * 30 + 2; }

// The usual poll: "a 5,200" on model S (and later letters), else "a 2"; the lines it asks for.
std::string pollCommand(char model);
int pollLines(char model);

// The lines a poll asks for now: as many as the line carries within the poll interval, 1 to
// pollLines(model).
int pollLineCount(const DataPoll& poll, char model);
// "a N,200" (model S and later) or "a N" for that many lines.
std::string pollCommand(char model, int lines);
// The poll to send now.
std::string pollCommand(const DataPoll& poll, char model);

// Whether the previous answer is in at nowMs (counts the lines that came since the last call).
bool answerIn(DataPoll& poll, const LineArrivals& arrivals, std::int64_t nowMs);

// One 100 ms tick: counts it; true when a poll is to be sent now (the caller sends it and calls
// pollSent).
bool pollTick(DataPoll& poll, const LineArrivals& arrivals, std::int64_t nowMs);
// Counts the lines of the poll just sent (pollLineCount, so call it before anything changes poll).
void pollSent(DataPoll& poll, char model, std::int64_t nowMs);
