// The factory test's verdicts: one board line in, the changes of the seven check states and what to
// do about them out (message lines, commands to send, a sound). Pure: no link, no clock, no window;
// the caller passes the model letter, whether the error window is open and the PC's time, and acts
// on the result.
//
// A check starts unjudged (0) and ends failed (1) or passed (2). Only an unjudged check may turn
// green: a failure and its error line stay until the next reset. Every character read around a
// match is bounds-checked; a line too short or too odd for its check changes nothing.
// The ranges live in tables (data records per model, resolution per channel).
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kCheckCount = 7;
inline constexpr int kCheckUnjudged = 0;
inline constexpr int kCheckFailed = 1;
inline constexpr int kCheckPassed = 2;

// Check indexes.
inline constexpr int kCheckFileData = 0;
inline constexpr int kCheckDisk = 1;
inline constexpr int kCheckListing = 2;
inline constexpr int kCheckResolution = 3;
inline constexpr int kCheckInterval = 4;
inline constexpr int kCheckClock = 5;
inline constexpr int kCheckTemperature = 6;

inline constexpr std::uint16_t kAllChannels = 0xFFFF;

// The line a model S board echoes at the end of its test commands ("ec endTstS").
inline constexpr const char* kFactoryEndMarker = "endTstS";

struct FactoryChecks {
    std::array<int, kCheckCount> state{};
    std::array<std::string, kCheckCount> value{};  // what decided each check (for the report)
    std::uint16_t channelMask = 0;                 // channels whose resolution passed
    int retryCount = 0;                            // resolution retries at the end marker (0 or 1)
    std::array<bool, kCheckCount> noAnswer{};      // failed because the run ended without its answer
};

enum class FactorySound { None, Beep, Error };

// What one line did.
struct FactoryVerdict {
    bool changed = false;               // a state changed: repaint the lamp
    std::vector<std::string> messages;  // error lines to print
    std::vector<std::string> commands;  // lines to send to the board
    FactorySound sound = FactorySound::None;
    bool endMarker = false;  // the line was the end marker "endTstS"
};

// The name of a check in the status dump ("file data", "disk dr=0", ...).
const char* factoryCheckName(int index);
// Whether the lamp shows check `index` for the model letter.
bool factoryCheckShown(int index, char model);

void factoryResetChecks(FactoryChecks& checks);

// Judges one received line. errorWindowOpen: failed checks print their error line. now: the PC's
// calendar time, against which a date line is compared in local time.
FactoryVerdict factoryJudgeLine(FactoryChecks& checks, std::string_view line, char model, bool errorWindowOpen,
                                std::time_t now);

// The seven lines of the status dump ("%d file data", ...).
std::vector<std::string> factoryStatusDump(const FactoryChecks& checks);

// Whether every check shown for the model has passed (a model without checks never passes).
bool factoryAllShownPassed(const FactoryChecks& checks, char model);
// Whether every check shown for the model has a verdict (passed or failed).
bool factoryAllShownJudged(const FactoryChecks& checks, char model);
// The run ended: every check shown for the model that is still unjudged never got its answer; it
// fails and is marked "no answer". Returns whether a state changed.
bool factoryFailUnanswered(FactoryChecks& checks, char model);
