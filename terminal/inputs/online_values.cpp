// Live values: parsing, sampling, conversions.
#include "inputs/online_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "config/model_rules.h"
#include "inputs/calibration.h"
#include "inputs/channel_definition.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A channel label of a value line: 'a' and one to three digits before a ':'.
struct Label {
    std::size_t at = 0;  // index of the 'a'
    // The digit count as written, so that " a05:" (2) can be told from " a5:" (1).
    std::size_t digits = 0;
    int channel = 0;
};
// Reads backwards from the colon. It counts up to four digits, so a fourth digit rejects the
// label, and then needs an 'a' right before them. For " a12:" (colon at 4) the digits sit at 3 and
// 2 and the 'a' at 1, giving at 1, digits 2, channel 12.
std::optional<Label> labelBefore(std::string_view line, std::size_t colon) {
    std::size_t digits = 0;
    while (digits < 4 && digits < colon && isDigit(line[colon - 1 - digits])) ++digits;
    // colon < digits + 1 means no character is left for the 'a'; the || makes this check run
    // before line[colon - 1 - digits] is read.
    if (digits < 1 || digits > 3 || colon < digits + 1 || line[colon - 1 - digits] != 'a') return std::nullopt;
    Label label{colon - 1 - digits, digits, 0};
    // Leading zeros add nothing, so "a05" and "a5" both give channel 5.
    for (std::size_t k = colon - digits; k < colon; ++k) label.channel = label.channel * 10 + (line[k] - '0');
    return label;
}

// The number at the start of text (after blanks), finite only.
std::optional<double> numberAt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // std::from_chars accepts neither leading blanks nor a '+' sign, so both are skipped here; a
    // '-' is left for from_chars.
    if (i < text.size() && text[i] == '+') ++i;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
    // from_chars reports "1e999" as out of range and parses "inf" and "nan" as values, which
    // isfinite then rejects; a start with no number leaves end where it began.
    if (ec != std::errc() || end == text.data() + i || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The millivolts of one raw unit. toRaw and fromRaw divide and multiply by it; for model E raw 512
// gives 1280 mV, a factor of 2.5.
double millivoltFactor(char model) { return millivoltsOf(model, 1.0); }

// Converts a channel's value between raw and the display mode.
double toRaw(double x, DisplayMode mode, char model, const ChannelConversion& c) {
    if (mode == DisplayMode::Millivolt) return x / millivoltFactor(model);
    // A scale of 0 would divide by zero, so the value is then left as it is.
    if (mode == DisplayMode::Real) return c.scale != 0 ? (x - c.offset) / c.scale : x;
    return x;
}
double fromRaw(double x, DisplayMode mode, char model, const ChannelConversion& c) {
    if (mode == DisplayMode::Millivolt) return x * millivoltFactor(model);
    if (mode == DisplayMode::Real) return x * c.scale + c.offset;
    return x;
}

// Non-finite input becomes 0, and the clamp stays inside float range (about ±3.4e38), so the cast
// never yields an infinity.
float toFloat(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<float>(std::clamp(v, -3.0e38, 3.0e38));
}

// A kept point in a display mode: raw as it came, millivolts through the model's factor, real
// values as the board gave them, else through the channel's conversion.
Sample shown(const RawPoint& p, DisplayMode mode, char model, const ChannelConversion& c) {
    // A real value sent by the board wins over the channel's conversion, since it need not be a
    // linear function of the raw value. A point with only a real value has nothing to show in raw
    // or millivolts.
    if (mode == DisplayMode::Real && p.real) return p.real;
    if (!p.raw) return std::nullopt;
    return toFloat(fromRaw(*p.raw, mode, model, c));
}

void clearKept(KeptPoints& k) { k = KeptPoints{}; }

void clearHistories(ChannelSamples& s) {
    s.secondHistory.fill(std::nullopt);
    s.minuteHistory.fill(std::nullopt);
}

// One channel through a mode change (the store is locked).
void changeChannel(OnlineValues& store, int newMode, int channel) {
    ChannelSamples& s = store.channels[static_cast<std::size_t>(channel)];
    const ChannelConversion& c = store.conversions[static_cast<std::size_t>(channel)];
    const char model = store.model;
    // On a reset the channel is rebuilt in the store's current mode.
    const DisplayMode target = newMode == kDisplayReset ? store.mode : static_cast<DisplayMode>(newMode);
    if (newMode == kDisplayReset) {
        // The reset scale is set in raw units: 0 up to the model's full scale, starting from
        // -600000 for models from 'S' on. The lines below convert it into the target mode, e.g. 0
        // ... 2560 mV for model E's 1024 raw.
        s.scaleMin = model >= 'S' ? -600000.0f : 0.0f;
        s.scaleMax = static_cast<float>(fullScaleRaw(model));
        s.value.reset();
        s.currentSample.reset();
        clearHistories(s);
    } else {
        // The scale back to raw from the current mode, the points shown again from what was kept.
        const DisplayMode from = store.mode;
        // from is the mode before the change, because changeDisplayMode updates store.mode only
        // after every channel has come through here. For model E a 2560 mV maximum becomes 1024
        // raw, which stays 1024 in raw mode.
        s.scaleMin = toFloat(toRaw(s.scaleMin, from, model, c));
        s.scaleMax = toFloat(toRaw(s.scaleMax, from, model, c));
    }
    s.scaleMin = toFloat(fromRaw(s.scaleMin, target, model, c));
    s.scaleMax = toFloat(fromRaw(s.scaleMax, target, model, c));
    KeptPoints& k = store.kept[static_cast<std::size_t>(channel)];
    // A reset forgets the board's points, so the value and histories rebuilt below come out empty.
    if (newMode == kDisplayReset) clearKept(k);
    // The shown values are recomputed from the kept points rather than from the shown floats.
    // Repeated mode changes therefore add no rounding, and real values sent by the board come back
    // unchanged.
    s.value = shown(k.last, target, model, c);
    s.currentSample = shown(k.current, target, model, c);
    for (std::size_t i = 0; i < kHistoryLength; ++i) {
        s.secondHistory[i] = shown(k.seconds[i], target, model, c);
        s.minuteHistory[i] = shown(k.minutes[i], target, model, c);
    }
    // Every mode change or reset restores the default colour, also over a colour set with
    // setColour.
    s.colour = defaultColour(channel);
}

// Clears the slots after `last` up to and including `now` (all of them after a long gap).
void clearSkipped(OnlineValues& store, bool minutes, std::int64_t last, std::int64_t now) {
    // A negative last means no tick has been seen yet; a repeated or earlier time clears nothing.
    if (last < 0 || now <= last) return;
    // At most kHistoryLength slots are cleared. With last 359 and now 364 the slots of 360 ... 364
    // (0 ... 4) are cleared; after a gap of hours, from starts 119 before now and the whole ring
    // goes. The slot of now is cleared too and then refilled by sampleTick.
    const std::int64_t from = std::max(last + 1, now - kHistoryLength + 1);
    for (std::int64_t t = from; t <= now; ++t) {
        // The double modulo keeps the slot in 0 ... 119 for negative times too.
        const auto slot = static_cast<std::size_t>(((t % kHistoryLength) + kHistoryLength) % kHistoryLength);
        for (ChannelSamples& s : store.channels) (minutes ? s.minuteHistory : s.secondHistory)[slot].reset();
        for (KeptPoints& k : store.kept) (minutes ? k.minutes : k.seconds)[slot] = RawPoint{};
    }
}

std::size_t slotOf(std::int64_t t) {
    return static_cast<std::size_t>(((t % kHistoryLength) + kHistoryLength) % kHistoryLength);
}

}  // namespace

// A zero multiplier is read as 1, and multiplier and offset are both divided by 10^decimals.
// Multiplier 25, offset 100 and 1 decimal give real = raw * 2.5 + 10.
ChannelConversion conversionOfDefinition(std::string_view definition) {
    const ChannelDefinition d = parseChannelDefinition(definition);
    const double power = std::pow(10.0, d.op.decimals);
    const double multiplier = d.op.multiplier == 0 ? 1.0 : static_cast<double>(d.op.multiplier);
    return {multiplier / power, static_cast<double>(d.op.offset) / power};
}

std::uint32_t defaultColour(int channel) {
    static const std::uint32_t colours[16] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff, 0xff00ff,
                                              0xc0c0c0, 0x800000, 0x008000, 0x000080, 0x808000, 0x008080,
                                              0x800080, 0x808080, 0x000000, 0xff8040};
    // The cast to unsigned puts any channel, negative ones included, into the 16-entry table, so
    // colours repeat every 16 channels.
    return colours[static_cast<unsigned>(channel) % 16];
}

void resetOnlineValues(OnlineValues& store, char model) {
    // Only the model changes. The mode, the conversions and the tick's last second and minute
    // stay, so each channel resets into the current mode.
    std::lock_guard lock(store.mutex);
    store.model = model;
    for (int ch = 0; ch < kOnlineChannels; ++ch) changeChannel(store, kDisplayReset, ch);
    ++store.changes;
}

std::vector<ParsedValue> parseDataLine(std::string_view line, char model, DisplayMode mode,
                                       const std::array<ChannelConversion, kOnlineChannels>& conversions) {
    std::vector<ParsedValue> values;
    std::size_t from = 0;
    // Each pass handles one colon. from moves past it before the label is checked, so a rejected
    // label (" x:", or channel 256 and above) skips only that colon and the scan goes on.
    while (from < line.size()) {
        const std::size_t colon = line.find(':', from);
        if (colon == std::string_view::npos) break;
        from = colon + 1;
        // Labels of one to three digits: a model S board numbers its channels up to a199. A
        // channel the store does not hold is skipped.
        const std::optional<Label> label = labelBefore(line, colon);
        if (!label || label->channel >= kOnlineChannels) continue;
        const int channel = label->channel;
        const std::size_t next = line.find(':', from);
        // The segment runs to the next colon, so it ends with the next channel's label text (" 100
        // a4" in " a3: 100 a4: 200"); numberAt reads only the leading number.
        const std::string_view segment = line.substr(from, next == std::string_view::npos ? line.npos : next - from);
        const std::optional<double> raw = numberAt(segment);
        std::size_t mark = segment.find('=');
        // The '/' form of the real value is looked for only on models ordered before 'F', and only
        // when the segment has no '='.
        if (mark == std::string_view::npos && model < 'F') mark = segment.find('/');
        const std::optional<double> real =
            mark != std::string_view::npos ? numberAt(segment.substr(mark + 1)) : std::nullopt;
        // The kept point stores raw and real separately, each dropped when missing, non-finite or
        // beyond ±3e38, so its float cast stays finite.
        auto finite = [](const std::optional<double>& x) -> Sample {
            if (!x || !std::isfinite(*x) || std::fabs(*x) > 3.0e38) return std::nullopt;
            return static_cast<float>(*x);
        };
        std::optional<double> v;
        if (mode == DisplayMode::Real) {
            // When a marker is present the real value comes only from it: " a3: 1 2 =inf" yields
            // no value rather than the converted raw value.
            if (mark != std::string_view::npos) v = real;
            else if (raw)
                v = *raw * conversions[static_cast<std::size_t>(channel)].scale +
                    conversions[static_cast<std::size_t>(channel)].offset;
        } else if (raw) {
            v = mode == DisplayMode::Millivolt ? *raw * millivoltFactor(model) : *raw;
        }
        // A channel is skipped when its display value is missing or too large for a finite float.
        // Model S raw 1e38 in millivolts (about 1.56e34) still passes.
        if (!v || !std::isfinite(*v) || std::fabs(*v) > 3.0e38) continue;
        values.push_back({channel, static_cast<float>(*v), {finite(raw), finite(real)}});
    }
    return values;
}

std::optional<std::string> channelFieldText(std::string_view line, int channel) {
    if (channel < 0 || channel > 999) return std::nullopt;
    // The plain label has as many digits as the number, and labels carry at most three digits,
    // hence the 0 ... 999 range.
    const std::size_t plainDigits = channel < 10 ? 1 : channel < 100 ? 2 : 3;
    // The label as the board writes it (after a blank), plain first, then with two digits.
    auto find = [&](std::size_t digits) -> std::optional<std::size_t> {
        for (std::size_t colon = line.find(':'); colon != std::string_view::npos; colon = line.find(':', colon + 1)) {
            const std::optional<Label> label = labelBefore(line, colon);
            // The exact digit count keeps " a05:" out of the plain search. The blank before the
            // 'a' rejects "xa5:" and a label at the very start of the line.
            if (label && label->channel == channel && label->digits == digits && label->at > 0 &&
                line[label->at - 1] == ' ')
                return label->at;
        }
        return std::nullopt;
    };
    std::optional<std::size_t> at = find(plainDigits);
    // Only a one-digit channel has a two-digit form (" a05:") to fall back to.
    if (!at && plainDigits == 1) at = find(2);
    if (!at) return std::nullopt;
    const std::string_view field = line.substr(*at);
    // The field ends at the next " a", which may also be a word such as " abc"; without one it
    // runs to the end of the line.
    return std::string(field.substr(0, field.find(" a")));
}

FieldTexts fieldTexts(std::string_view field) {
    FieldTexts texts;
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos) return texts;
    std::size_t i = colon + 1;
    while (i < field.size() && field[i] == ' ') ++i;
    std::size_t j = i;
    // Only an optional sign and digits make up the raw text, so "12.5 3" gives raw "12" and
    // millivolts ".5".
    if (j < field.size() && (field[j] == '-' || field[j] == '+')) ++j;
    while (j < field.size() && isDigit(field[j])) ++j;
    texts.raw = field.substr(i, j - i);
    // word skips blanks from k, reads up to the next blank and leaves k there, so two calls give
    // the second and third words.
    auto word = [&](std::size_t& k) {
        while (k < field.size() && field[k] == ' ') ++k;
        const std::size_t start = k;
        while (k < field.size() && field[k] != ' ') ++k;
        return field.substr(start, k - start);
    };
    texts.millivolts = word(j);
    const std::string_view third = word(j);
    // The third word counts as the real value only with a leading '=', which is not stored.
    if (!third.empty() && third[0] == '=') texts.real = third.substr(1);
    return texts;
}

std::vector<int> storeDataLine(OnlineValues& store, std::string_view line, std::int64_t nowMs) {
    std::lock_guard lock(store.mutex);
    // Parsing under the lock uses the same model, mode and conversions the values are stored with.
    const auto values = parseDataLine(line, store.model, store.mode, store.conversions);
    std::vector<int> channels;
    for (const ParsedValue& p : values) {
        ChannelSamples& s = store.channels[static_cast<std::size_t>(p.channel)];
        // value and currentSample take the display value, while the kept points take the board's
        // values. A channel repeated in one line keeps its last entry.
        s.value = p.value;
        s.currentSample = p.value;
        KeptPoints& k = store.kept[static_cast<std::size_t>(p.channel)];
        k.last = p.point;
        k.current = p.point;
        channels.push_back(p.channel);
    }
    // A line without any value is not counted as an arrival and leaves the change counter alone.
    if (!values.empty()) {
        LineArrivals& a = store.arrivals;
        // The first line has no predecessor, so its gap is 0.
        a.gapMs = a.lines == 0 ? 0 : nowMs - a.lastMs;
        a.lastMs = nowMs;
        a.lastBytes = line.size() + 2;
        ++a.lines;
        ++store.changes;
    }
    return channels;
}

LineArrivals arrivalsOf(const OnlineValues& store) {
    std::lock_guard lock(store.mutex);
    return store.arrivals;
}

SampleTickResult sampleTick(OnlineValues& store, std::int64_t seconds) {
    std::lock_guard lock(store.mutex);
    SampleTickResult r;
    // A repeated second changes nothing and reports neither a new second nor a new minute.
    if (seconds == store.lastSecond) return r;
    r.newSecond = true;
    // This is floor division, so negative seconds fall into the earlier minute: -1 gives minute
    // -1, not 0.
    const std::int64_t minute = seconds >= 0 ? seconds / 60 : (seconds - 59) / 60;
    if (minute != store.lastMinute) {
        r.newMinute = true;
        clearSkipped(store, true, store.lastMinute, minute);
        // The minute slot takes the sample of the first tick in a new minute. It must run before
        // the loop below empties currentSample. Second 600 is minute 10 (slot 10) and second slot
        // 0.
        for (ChannelSamples& s : store.channels) s.minuteHistory[slotOf(minute)] = s.currentSample;
        for (KeptPoints& k : store.kept) k.minutes[slotOf(minute)] = k.current;
        store.lastMinute = minute;
    }
    clearSkipped(store, false, store.lastSecond, seconds);
    for (ChannelSamples& s : store.channels) {
        s.secondHistory[slotOf(seconds)] = s.currentSample;
        s.currentSample.reset();
    }
    for (KeptPoints& k : store.kept) {
        k.seconds[slotOf(seconds)] = k.current;
        k.current = RawPoint{};
    }
    store.lastSecond = seconds;
    ++store.changes;
    return r;
}

void changeDisplayMode(OnlineValues& store, int newMode, int channel) {
    std::lock_guard lock(store.mutex);
    // Anything outside kDisplayReset ... Real (0 ... 3) is ignored, and no change is counted.
    if (newMode < kDisplayReset || newMode > static_cast<int>(DisplayMode::Real)) return;
    if (channel < 0) {
        // changeChannel converts from store.mode, so the old mode must still be stored during
        // these calls; it is updated afterwards.
        for (int ch = 0; ch < kOnlineChannels; ++ch) changeChannel(store, newMode, ch);
    } else if (channel < kOnlineChannels) {
        changeChannel(store, newMode, channel);
    }
    // A single channel's reset keeps the page's mode; a change applies to the page.
    if (newMode != kDisplayReset && channel < 0) store.mode = static_cast<DisplayMode>(newMode);
    ++store.changes;
}

bool refreshChannelDefinition(OnlineValues& store, int channel, std::string_view definition) {
    if (channel < 0 || channel >= kOnlineChannels) return false;
    const ChannelConversion c = conversionOfDefinition(definition);
    {
        std::lock_guard lock(store.mutex);
        ChannelConversion& kept = store.conversions[static_cast<std::size_t>(channel)];
        // An unchanged conversion (only a new name, or "a*2,1" stored again) keeps the user's
        // scale and the histories.
        if (kept == c) return false;
        kept = c;
        // Outside real-value mode nothing shown depends on the conversion, so it is only stored.
        if (store.mode != DisplayMode::Real) return false;
    }
    // The lock is released first because changeDisplayMode locks the same std::mutex, which one
    // thread must not lock twice.
    changeDisplayMode(store, kDisplayReset, channel);
    return true;
}

void onlineIdentityAccepted(OnlineValues& store, char model) {
    {
        std::lock_guard lock(store.mutex);
        store.model = model;
        // With conversions back at scale 1, offset 0, real-value mode would show raw numbers, so
        // the page falls back to millivolts before every channel is reset.
        store.conversions.fill(ChannelConversion{});
        if (store.mode == DisplayMode::Real) store.mode = DisplayMode::Millivolt;
    }
    changeDisplayMode(store, kDisplayReset, -1);
}

void setScale(OnlineValues& store, int channel, bool upper, float value) {
    // The value is taken in the current display mode's unit without conversion; non-finite input
    // is ignored.
    if (channel < 0 || channel >= kOnlineChannels || !std::isfinite(value)) return;
    std::lock_guard lock(store.mutex);
    ChannelSamples& s = store.channels[static_cast<std::size_t>(channel)];
    (upper ? s.scaleMax : s.scaleMin) = value;
    ++store.changes;
}

void setColour(OnlineValues& store, int channel, std::uint32_t colour) {
    if (channel < 0 || channel >= kOnlineChannels) return;
    std::lock_guard lock(store.mutex);
    // Only the 24 colour bits are kept.
    store.channels[static_cast<std::size_t>(channel)].colour = colour & 0xffffff;
    ++store.changes;
}

ChannelSamples channelCopy(const OnlineValues& store, int channel) {
    std::lock_guard lock(store.mutex);
    // An out-of-range channel gives a default ChannelSamples: colour 0, zero scales and no
    // samples.
    if (channel < 0 || channel >= kOnlineChannels) return {};
    return store.channels[static_cast<std::size_t>(channel)];
}

std::string channelLabel(std::string_view definition, std::string_view description, int channel) {
    // cut copies at most 20 characters and stops at the first control character, DEL, blank, ','
    // or ';', so "Very long name" gives "Very".
    auto cut = [](std::string_view t) {
        std::string out;
        for (char c : t) {
            const auto u = static_cast<unsigned char>(c);
            if (out.size() >= 20 || u < 32 || u == 127 || c == ' ' || c == ',' || c == ';') break;
            out += c;
        }
        return out;
    };
    // The name is found only after a comma; an ",n=" that yields an empty name falls back to the
    // description.
    if (const auto at = definition.find(",n="); at != std::string_view::npos) {
        const std::string name = cut(definition.substr(at + 3));
        if (!name.empty()) return name;
    }
    // The description is cut at 20 bytes without the character checks of cut.
    if (!description.empty()) return std::string(description.substr(0, 20));
    return "a" + std::to_string(channel);
}

std::string valueText(const Sample& value) {
    if (!value) return {};
    char buffer[64];
    // "%f" prints six decimals, so 0 shows as "0.000000"; even the largest finite float needs
    // fewer than 64 characters.
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(*value));
    return buffer;
}
