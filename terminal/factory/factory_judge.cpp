/*
 * Judges board output lines for the factory test. factoryJudgeLine passes each line through every
 * recogniser in a fixed order. Each recogniser matches its own line shape and updates the shared
 * FactoryChecks through Judging, where an unjudged check may turn passed or failed but a failed
 * one stays failed. A new FactoryVerdict per line collects the change flag, the error lines, the
 * commands to send and a sound. The end-marker step decides the outcome; the public functions
 * report check states, test whether the shown checks all passed or were judged, and fail
 * unanswered ones.
 */
#include "factory/factory_judge.h"

#include <charconv>
#include <climits>
#include <cstdio>

#include "core/date_text.h"

namespace {

// --- reading numbers out of a board line, every position checked -----------------------------

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal integer at `pos` (blanks and tabs before it, an optional sign): false when pos lies
// outside the text or no digit follows. Large values are held at the int range.
bool readInt(std::string_view s, std::size_t pos, long& out) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
    // A sign is taken only when a digit follows it.
    bool negative = false;
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) negative = s[pos++] == '-';
    if (pos >= s.size() || !isDigit(s[pos])) return false;
    long long value = 0;
    while (pos < s.size() && isDigit(s[pos])) {
        // Digits stop accumulating once the value reaches INT_MAX, so a long digit string cannot
        // overflow. The result is then clamped: "99999999999" gives INT_MAX, and with '-' it gives
        // -INT_MAX.
        if (value < INT_MAX) value = value * 10 + (s[pos] - '0');
        ++pos;
    }
    if (value > INT_MAX) value = INT_MAX;
    out = static_cast<long>(negative ? -value : value);
    return true;
}

// A decimal integer in exactly the characters [from, from + width) (blanks before it allowed).
bool readIntIn(std::string_view s, std::size_t from, std::size_t width, long& out) {
    // The width is compared against the remaining size rather than computing from + width, so that
    // sum cannot overflow. For example, readIntIn("ch 12", 3, 2) reads 12.
    if (from > s.size() || width > s.size() - from) return false;
    return readInt(s.substr(from, width), 0, out);
}

// A floating-point number at pos ("C" locale, blanks before it allowed).
bool readDouble(std::string_view s, std::size_t pos, double& out) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
    // Unlike readInt, this skips only blanks, not tabs. std::from_chars ignores the locale but
    // rejects a leading '+', so a '+' is skipped first.
    if (pos >= s.size()) return false;
    const char* first = s.data() + pos;
    const char* last = s.data() + s.size();
    if (*first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end != first;
}

// Position just after the first occurrence of key, or npos.
std::size_t after(std::string_view s, std::string_view key, std::size_t from = 0) {
    const std::size_t p = s.find(key, from);
    return p == std::string_view::npos ? p : p + key.size();
}

// --- state changes -----------------------------------------------------------------------------

struct Judging {
    FactoryChecks& checks;
    FactoryVerdict& verdict;
    bool errorWindowOpen;

    // Only an unjudged check turns green; a red one stays red.
    void pass(int index, const std::string& value) {
        int& state = checks.state[static_cast<std::size_t>(index)];
        // A passed check takes each later passing value without setting changed again. A fail()
        // after a pass still turns the check red.
        if (state == kCheckFailed) return;
        checks.value[static_cast<std::size_t>(index)] = value;
        if (state == kCheckUnjudged) {
            state = kCheckPassed;
            verdict.changed = true;
        }
    }
    void fail(int index, const std::string& value) {
        int& state = checks.state[static_cast<std::size_t>(index)];
        if (state == kCheckFailed) return;  // the first failure is the one reported
        checks.value[static_cast<std::size_t>(index)] = value;
        state = kCheckFailed;
        verdict.changed = true;
    }
    void judge(int index, bool passed, const std::string& value) {
        if (passed) pass(index, value);
        else
            fail(index, value);
    }
    // lower <= value <= upper; otherwise the error line (within the window) and the check fails.
    bool range(int index, const std::string& label, long value, long lower, long upper) {
        // The failure is recorded even when the error window is closed; only the message line
        // depends on it. The stored value is "label=value".
        if (lower <= value && value <= upper) return true;
        if (errorWindowOpen) {
            char line[240];
            std::snprintf(line, sizeof line, "Error %d: %s %ld<= %ld <= %ld", index, label.c_str(), lower, value,
                          upper);
            verdict.messages.emplace_back(line);
        }
        fail(index, label + "=" + std::to_string(value));
        return false;
    }
    bool rangeReal(int index, const std::string& label, double value, double lower, double upper) {
        // A NaN value fails both comparisons and therefore fails the check. The value text is
        // label plus "%.3f", with no '=' added.
        if (lower <= value && value <= upper) return true;
        if (errorWindowOpen) {
            char line[240];
            std::snprintf(line, sizeof line, "Error %d: %s %.3f<= %.3f <= %.3f", index, label.c_str(), lower, value,
                          upper);
            verdict.messages.emplace_back(line);
        }
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", value);
        fail(index, label + text);
        return false;
    }
};

// --- the tables --------------------------------------------------------------------------------

const char* const kCheckNames[kCheckCount] = {"file data", "disk dr=0", "vornrs232.txt 0/1000", "res a12", "ad=0",
                                              "rtc",       "t="};

// Which checks the lamp shows, per model (E, F, S).
const char* const kShownModels[kCheckCount] = {"EFS", "EFS", "", "FS", "EFS", "EFS", "FS"};

// A data record's range checks: value 1, 2 or 3 of the record.
struct RecordRange {
    char model;
    const char* label;
    int valueIndex;
    long lower;
    long upper;
};
// valueIndex selects from the values read out of the record's tab fields, and only the rows of the
// judged model apply. For model F, ">x\t5100\t57000\t1240" passes all three rows.
const RecordRange kRecordRanges[] = {
    {'E', "a2 1240 mV", 3, 476, 528},           {'F', "a0 200 mV", 1, 5000, 5400},
    {'F', "a1 2200 mV", 2, 55000, 59000},       {'F', "a12 1240 mV", 3, 1233, 1248},
    {'S', "a0 970<1000<1030 mV", 1, 970, 1030}, {'S', "a1 226<238<250 mV", 2, 226, 250},
};

// The value a channel reads in the fixture, and its range.
struct ChannelExpectation {
    long expected;
    long lower;
    long upper;
};
// Channels 0 and 1 have their own values. The other odd channels expect 25 (22..28) and the other
// even channels expect 63 (60..66): channel 5 gives 25.
ChannelExpectation channelExpectation(int channel) {
    if (channel == 0) return {1000, 970, 1030};
    if (channel == 1) return {238, 226, 250};
    if (channel % 2) return {25, 22, 28};
    return {63, 60, 66};
}
constexpr long kBitsLower = 16;
constexpr long kBitsUpper = 22;

constexpr const char* kResolutionRetry = "ar;ec endTstS";

// --- the parts tried on every line ---------------------------------------------------------------

void dataRecord(Judging& j, std::string_view line, char model) {
    // Only lines that start with '>' and contain a tab qualify. Up to three integers are read
    // after the following tabs, and a missing or unreadable one counts as 0. The check passes
    // first, then the model's ranges may turn it red.
    if (line.empty() || line[0] != '>' || line.find('\t') == std::string_view::npos) return;
    long values[4] = {0, 0, 0, 0};
    std::size_t pos = 0;
    for (int k = 1; k <= 3; ++k) {
        pos = line.find('\t', pos);
        if (pos == std::string_view::npos) break;
        ++pos;
        if (!readInt(line, pos, values[k])) values[k] = 0;
    }
    j.pass(kCheckFileData,
           std::to_string(values[1]) + " " + std::to_string(values[2]) + " " + std::to_string(values[3]));
    for (const RecordRange& r : kRecordRanges)
        if (r.model == model) j.range(kCheckFileData, r.label, values[r.valueIndex], r.lower, r.upper);
}

void diskCheck(Judging& j, std::string_view line) {
    // Any line containing "dr=" followed by an integer is judged. Only 0 passes.
    const std::size_t p = after(line, "dr=");
    long n = 0;
    if (p == std::string_view::npos || !readInt(line, p, n)) return;
    j.judge(kCheckDisk, n == 0, "dr=" + std::to_string(n));
}

void listing(Judging& j, std::string_view line) {
    // The size is read from index 12 onward of a line that starts with the listing name. Only 0 or
    // 1000 passes.
    if (line.rfind("VORNRS2 TXT", 0) != 0) return;
    long size = 0;
    if (!readInt(line, 12, size)) return;  // the size from the 13th character on
    j.judge(kCheckListing, size == 0 || size == 1000, std::to_string(size));
}

void resolutionSummary(Judging& j, std::string_view line) {
    if (line.rfind("res a12", 0) != 0) return;
    // The number read is the one after the first blank following "delta=": "res a12 delta= 15"
    // reads 15. Only 14, 15 and 16 pass.
    const std::size_t p = after(line, "delta=");
    if (p == std::string_view::npos) return;
    const std::size_t blank = line.find(' ', p);
    long n = 0;
    if (blank == std::string_view::npos || !readInt(line, blank + 1, n)) return;
    j.judge(kCheckResolution, n >= 14 && n < 17, "delta " + std::to_string(n));
}

void channelResolution(Judging& j, std::string_view line) {
    // The channel number sits in the two characters before ": pivot=" and must be 0..15. The
    // millivolts fill the eight characters before the first "mV" after it, and the bit count fills
    // the five before "bits". A failed millivolt range returns before the bit count is checked.
    // Any failing channel fails the whole check.
    const std::size_t pivot = line.find(": pivot=");
    if (pivot == std::string_view::npos || pivot < 2) return;
    long channel = 0;
    if (!readIntIn(line, pivot - 2, 2, channel) || channel < 0 || channel > 15) return;
    const std::size_t mv = line.find("mV", pivot);
    const std::size_t bits = line.find("bits", pivot);
    long millivolts = 0, bitCount = 0;
    if (mv == std::string_view::npos || mv < 8 || !readIntIn(line, mv - 8, 8, millivolts)) return;
    if (bits == std::string_view::npos || bits < 5 || !readIntIn(line, bits - 5, 5, bitCount)) return;
    const int c = static_cast<int>(channel);
    const ChannelExpectation e = channelExpectation(c);
    char label[64];
    std::snprintf(label, sizeof label, "a%d ~ %ld mV", c, e.expected);
    if (!j.range(kCheckResolution, label, millivolts, e.lower, e.upper)) return;
    std::snprintf(label, sizeof label, "a%d res >=16 bits", c);
    if (!j.range(kCheckResolution, label, bitCount, kBitsLower, kBitsUpper)) return;
    // The channel's bit is set only when both ranges hold. Once every channel's bit is in the mask
    // and the check is still unjudged, it passes.
    j.checks.channelMask = static_cast<std::uint16_t>(j.checks.channelMask | (1u << c));
    if (j.checks.channelMask == kAllChannels && j.checks.state[kCheckResolution] == kCheckUnjudged)
        j.pass(kCheckResolution, "16 channels");
}

void interval(Judging& j, std::string_view line) {
    const std::size_t p = after(line, "ad=");
    if (p == std::string_view::npos || p >= line.size() || !isDigit(line[p])) return;
    // A digit must follow "ad=". Only a lone '0' at the end of the line or before a blank passes:
    // "ad=0 x" passes, while "ad=05" and "ad=0.5" fail.
    const bool zero = line[p] == '0' && (p + 1 == line.size() || line[p + 1] == ' ');
    long n = 0;
    readInt(line, p, n);
    j.judge(kCheckInterval, zero, "ad=" + std::to_string(n));
}

std::string clockText(std::time_t when) {
    const LocalTime t = localTimeOf(when);
    char text[48];
    // The local time is formatted as year:month:day hours:minutes:seconds, with ':' between the
    // date parts too.
    std::snprintf(text, sizeof text, "%d:%02d:%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

void clock(Judging& j, std::string_view line, std::time_t now) {
    if (line.rfind("20", 0) != 0) return;
    bool matches = false;
    // Every line starting with "20" is judged. It passes when the text for any second from now - 2
    // to now + 2 appears in the line, which tolerates a two-second difference between the board
    // and the desktop clocks.
    for (int d = -2; d <= 2 && !matches; ++d) matches = line.find(clockText(now + d)) != std::string_view::npos;
    j.judge(kCheckClock, matches, std::string(line.substr(0, 19)));
}

void temperature(Judging& j, std::string_view line, char model) {
    if (line.rfind("t=", 0) != 0) return;
    long t = 0;
    if (!readInt(line, 2, t)) return;
    const std::string value = "t=" + std::to_string(t);
    // Temperatures from 15 up to but not including 35 pass. Model S also needs "v=" followed by a
    // supply between 11.0 and 12.5; a missing or unreadable supply fails with only the temperature
    // as the value.
    if (t < 15 || t >= 35) return j.fail(kCheckTemperature, value);
    if (model == 'S') {
        const std::size_t v = after(line, "v=");
        double supply = 0;
        if (v == std::string_view::npos || !readDouble(line, v, supply)) return j.fail(kCheckTemperature, value);
        if (!j.rangeReal(kCheckTemperature, "v=", supply, 11.0, 12.5)) return;
        char text[64];
        std::snprintf(text, sizeof text, " v=%.3f", supply);
        return j.pass(kCheckTemperature, value + text);
    }
    j.pass(kCheckTemperature, value);
}

void endMarker(Judging& j, std::string_view line) {
    if (line.rfind(kFactoryEndMarker, 0) != 0) return;
    j.verdict.endMarker = true;
    std::vector<int> open;
    for (int i = 0; i < kCheckCount; ++i)
        if (factoryCheckShown(i, 'S') && j.checks.state[static_cast<std::size_t>(i)] != kCheckPassed) open.push_back(i);
    if (open.empty()) {
        j.verdict.sound = FactorySound::Beep;
    } else if (open.size() == 1 && open[0] == kCheckResolution && j.checks.retryCount == 0) {
        j.verdict.commands.emplace_back(kResolutionRetry);
        j.checks.state[kCheckResolution] = kCheckUnjudged;
        j.checks.value[kCheckResolution].clear();
        j.checks.channelMask = 0;
        ++j.checks.retryCount;
        j.verdict.changed = true;
    } else {
        j.verdict.sound = FactorySound::Error;
    }
}

}  // namespace

// An index outside the table gives an empty name.
const char* factoryCheckName(int index) { return index >= 0 && index < kCheckCount ? kCheckNames[index] : ""; }

// Model 0 shows no check. Check 2's entry is empty, so no model shows it.
bool factoryCheckShown(int index, char model) {
    if (index < 0 || index >= kCheckCount || model == 0) return false;
    return std::string_view(kShownModels[index]).find(model) != std::string_view::npos;
}

void factoryResetChecks(FactoryChecks& checks) { checks = FactoryChecks{}; }

// Every recogniser sees every line, so one line may judge several checks, for example one holding
// both "dr=" and "ad=". The end marker runs last, so it also sees the judgements made on its own
// line.
FactoryVerdict factoryJudgeLine(FactoryChecks& checks, std::string_view line, char model, bool errorWindowOpen,
                                std::time_t now) {
    FactoryVerdict verdict;
    Judging j{checks, verdict, errorWindowOpen};
    dataRecord(j, line, model);
    diskCheck(j, line);
    listing(j, line);
    resolutionSummary(j, line);
    channelResolution(j, line);
    interval(j, line);
    clock(j, line, now);
    temperature(j, line, model);
    endMarker(j, line);
    return verdict;
}

// Each line of the dump is "state name", for every check whatever the model.
std::vector<std::string> factoryStatusDump(const FactoryChecks& checks) {
    std::vector<std::string> lines;
    for (int i = 0; i < kCheckCount; ++i)
        lines.push_back(std::to_string(checks.state[static_cast<std::size_t>(i)]) + " " + kCheckNames[i]);
    return lines;
}

// For a model that shows no checks the result is false.
bool factoryAllShownPassed(const FactoryChecks& checks, char model) {
    bool any = false;
    for (int i = 0; i < kCheckCount; ++i) {
        if (!factoryCheckShown(i, model)) continue;
        any = true;
        if (checks.state[static_cast<std::size_t>(i)] != kCheckPassed) return false;
    }
    return any;
}

// For a model that shows no checks the result is true.
bool factoryAllShownJudged(const FactoryChecks& checks, char model) {
    for (int i = 0; i < kCheckCount; ++i)
        if (factoryCheckShown(i, model) && checks.state[static_cast<std::size_t>(i)] == kCheckUnjudged) return false;
    return true;
}

// Each shown check still unjudged becomes failed and is flagged noAnswer. The result tells whether
// any check changed.
bool factoryFailUnanswered(FactoryChecks& checks, char model) {
    bool changed = false;
    for (int i = 0; i < kCheckCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!factoryCheckShown(i, model) || checks.state[k] != kCheckUnjudged) continue;
        checks.state[k] = kCheckFailed;
        checks.noAnswer[k] = true;
        changed = true;
    }
    return changed;
}
