// The live values of the data page: one ChannelSamples per channel (colour, scale, last value,
// the value of the current second and two 120-slot histories), the parser of the board's value
// lines, the once-a-second sampling into the histories and the display-mode conversions.
// The parser serves the channel page too: both find a channel's label (" a5:") the same way; the
// data page reads numbers from it, the channel page shows its texts as the board wrote them
// (channelFieldText, fieldTexts).
//
// The receive thread stores parsed lines (storeDataLine) and the GUI thread samples, converts and
// reads; every operation takes the store's mutex, readers copy a channel out (channelCopy).
// "No sample" is its own state (an empty optional), so a true 0 stays 0. Only finite numbers are
// stored. Beside the shown values every channel keeps what the board sent (the raw value and its
// real value, RawPoint) for the current second and both histories, so a change of display mode
// converts the kept points and the last 120 s / 120 min stay on screen. The sample tick clears every slot it skipped,
// so a gap in the GUI's seconds never shows samples from two minutes earlier as current.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kOnlineChannels = 256;
inline constexpr int kHistoryLength = 120;

// Values are shown raw, in millivolts or as real values; 0 asks changeDisplayMode for a reset.
enum class DisplayMode { Raw = 1, Millivolt = 2, Real = 3 };
inline constexpr int kDisplayReset = 0;

using Sample = std::optional<float>;
using History = std::array<Sample, kHistoryLength>;

struct ChannelSamples {
    std::uint32_t colour = 0;  // 0xRRGGBB
    float scaleMin = 0;        // in the display mode's unit
    float scaleMax = 0;
    Sample value;             // last received value
    Sample currentSample;     // received during the current second
    History secondHistory{};  // slot = seconds modulo 120
    History minuteHistory{};  // slot = minutes modulo 120
};

// What the board sent for a channel: the raw value and, when the line gave one, its real value.
struct RawPoint {
    Sample raw;
    Sample real;
    bool empty() const { return !raw && !real; }
};
using RawHistory = std::array<RawPoint, kHistoryLength>;

struct KeptPoints {
    RawPoint last;
    RawPoint current;
    RawHistory seconds{};
    RawHistory minutes{};
};

// real = raw * scale + offset: the channel definition's operation divided by 10^decimals
// (multiplier 0 taken as 1).
struct ChannelConversion {
    double scale = 1;
    double offset = 0;
    bool operator==(const ChannelConversion&) const = default;
};
ChannelConversion conversionOfDefinition(std::string_view definition);

// The arrivals of value lines (for the poll's pacing).
struct LineArrivals {
    std::uint64_t lines = 0;    // value lines so far
    std::int64_t lastMs = 0;    // arrival of the last one
    std::int64_t gapMs = 0;     // time between the last two
    std::size_t lastBytes = 0;  // length of the last one
};

struct OnlineValues {
    mutable std::mutex mutex;
    char model = 'S';
    DisplayMode mode = DisplayMode::Millivolt;
    std::array<ChannelSamples, kOnlineChannels> channels{};
    std::array<ChannelConversion, kOnlineChannels> conversions{};
    std::array<KeptPoints, kOnlineChannels> kept{};  // the board's points behind the shown values
    std::int64_t lastSecond = -1;                    // last second and minute seen by the sample tick
    std::int64_t lastMinute = -1;
    LineArrivals arrivals;
    std::uint64_t changes = 0;  // counts stored values and resets
};

std::uint32_t defaultColour(int channel);

// The same store for another model: every channel reset in the current mode.
void resetOnlineValues(OnlineValues& store, char model);

struct ParsedValue {
    int channel = 0;
    float value = 0;  // in the display mode
    RawPoint point;   // as the board sent it
};

// The values of one line (" a0: 512 1280.0 =12.5 a1: ..."), converted for the display mode:
// millivolts through the model's factor; real values from '=' (model E also '/') before the next
// label, else the raw value through the channel's conversion. Labels that are not 'a' with one or
// two digits are skipped and the scan goes on; non-finite numbers are dropped.
std::vector<ParsedValue> parseDataLine(std::string_view line, char model, DisplayMode mode,
                                       const std::array<ChannelConversion, kOnlineChannels>& conversions);

// One channel's field of a value line as the board wrote it: from the 'a' of its label " a<n>:" (n
// plain, else written with two digits, " a05:") up to the next " a" (the next channel), e.g.
// "a5: 1234 567.89 =5.67". Empty when the line has no label for the channel.
std::optional<std::string> channelFieldText(std::string_view line, int channel);

// The texts of a field: after its ':' the integer (raw value), the next blank-separated word
// (millivolts) and a following word that begins with '=' (the real value, without the '=').
// All three are empty when the field has no ':'.
struct FieldTexts {
    std::string raw;
    std::string millivolts;
    std::string real;
};
FieldTexts fieldTexts(std::string_view field);

// Parses a line and stores its values (value and currentSample); returns the channels stored.
// A line with values counts as an arrival at nowMs.
std::vector<int> storeDataLine(OnlineValues& store, std::string_view line, std::int64_t nowMs);

LineArrivals arrivalsOf(const OnlineValues& store);

struct SampleTickResult {
    bool newSecond = false;
    bool newMinute = false;
};
// Once a second with the calendar time in seconds: clears the slots skipped since the last tick,
// stores the current samples and empties them.
SampleTickResult sampleTick(OnlineValues& store, std::int64_t seconds);

// newMode kDisplayReset resets the scales to the full raw range; channel -1 means all channels.
void changeDisplayMode(OnlineValues& store, int newMode, int channel);

// A channel's definition was stored: when its conversion really changed the new one is kept and,
// in real-value mode, the channel is reset. Returns whether the channel was reset.
bool refreshChannelDefinition(OnlineValues& store, int channel, std::string_view definition);

// A board identity was accepted: back from real values to millivolts, then every channel reset.
void onlineIdentityAccepted(OnlineValues& store, char model);

// The user's scale box.
void setScale(OnlineValues& store, int channel, bool upper, float value);
void setColour(OnlineValues& store, int channel, std::uint32_t colour);

ChannelSamples channelCopy(const OnlineValues& store, int channel);

// The row's label: the definition's ",n=" name (20 characters, up to a control character, blank,
// ',', ';' or 127), else the description (20 characters), else "a<n>".
std::string channelLabel(std::string_view definition, std::string_view description, int channel);

// The value box text: "%f" of the value, empty for no sample.
std::string valueText(const Sample& value);
