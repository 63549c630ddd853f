/*
 * Builds the value text of channels: a raw ADC value, its millivolts by the model's factor, and
 * the real value the channel's definition makes of it. valueText does the work for single
 * channels, the "a?" line and sampling lines; it picks the raw value from a pinned --raw value
 * first, else the wave at the line's time, else a fixed made-up value per channel. The
 * definition's multiplier, offset and decimals are parsed from the parameter text each time.
 */
#include "channel_values.h"

#include <charconv>
#include <algorithm>
#include <cmath>

namespace vorn::boardsim {

namespace {

long fullScale(Model model) {
    switch (model) {
    case Model::E:
    case Model::Two:
        return 1024;
    case Model::F:
        return 65536;
    case Model::S:
        break;
    }
    // Model S falls out of the switch to its 7864320 full scale.
    return 7864320;
}

std::string fixed(double v, int decimals) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    // A value that does not fit the buffer prints as "0".
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

// Reads "*multiplier[+-offset],decimals" after the mode code; absent parts leave the defaults.
void readOperation(std::string_view def, double& multiplier, double& offset, int& decimals) {
    // Without '*' the defaults stay: multiplier 1, offset 0, no decimals. "a*3.814685+0,2" gives
    // 3.814685, 0 and 2.
    std::size_t star = def.find('*');
    if (star == std::string_view::npos) return;
    const char* p = def.data() + star + 1;
    const char* end = def.data() + def.size();
    auto r = std::from_chars(p, end, multiplier);
    if (r.ec != std::errc()) return;
    p = r.ptr;
    if (p < end && (*p == '+' || *p == '-')) {
        bool negative = *p == '-';
        // The sign is read by hand and the number after it parsed as a magnitude, because
        // from_chars does not take a leading '+'.
        r = std::from_chars(p + 1, end, offset);
        if (r.ec != std::errc()) return;
        if (negative) offset = -offset;
        p = r.ptr;
    }
    // Either ',' or '.' may introduce the decimals; a '.' inside the multiplier is already used up
    // by the number.
    if (p < end && (*p == ',' || *p == '.')) std::from_chars(p + 1, end, decimals);
}

}  // namespace

double millivoltsOf(Model model, long raw) {
    const double r = static_cast<double>(raw);
    switch (model) {
    case Model::E:
    case Model::Two:
        return r * 2.5;
    case Model::F:
        return r * 2500.0 / 65536.0;
    case Model::S:
        break;
    }
    return r * 1225.0 / 7864320.0;
}

namespace {

std::string valueText(const ParamSet& set, Model model, int channel, const SampleSource& source) {
    const BoardParam* p = findParam(set, "a" + std::to_string(channel));
    // An unknown channel, an empty definition or one starting with '-' counts as switched off and
    // gives empty text.
    if (!p || p->value.empty() || p->value[0] == '-') return {};
    long scale = fullScale(model);
    // The made-up value is stable per channel: model E channel 3 gives 1024 / 3 + 3 × (1024 / 37)
    // = 341 + 81 = 422.
    long raw = source.wave ? waveRaw(model, channel, source.nowMs) : (scale / 3 + channel * (scale / 37)) % scale;
    if (source.pinned)
        if (auto it = source.pinned->find(channel); it != source.pinned->end()) raw = it->second;
    double millivolts = millivoltsOf(model, raw);
    double multiplier = 1, offset = 0;
    int decimals = 0;
    readOperation(p->value, multiplier, offset, decimals);
    // The decimals also divide: raw 1234 with "a*2+0,1" gives (2468 + 0) / 10 = 246.8, printed
    // with one decimal.
    double real = (static_cast<double>(raw) * multiplier + offset) / std::pow(10.0, decimals);
    std::string text = p->id + ": " + std::to_string(raw) + " " + fixed(millivolts, 2) + " " + source.realMark +
                       fixed(real, decimals > 0 ? decimals : 2);
    return text;
}

}  // namespace

long waveRaw(Model model, int channel, std::int64_t nowMs) {
    const double scale = static_cast<double>(fullScale(model));
    // Channel 3 has a period of 20000 + 7000 × 3 = 41000 ms; channel 11 repeats channel 0's
    // period.
    const double periodMs = 20000.0 + 7000.0 * (channel % 11);
    const double phase = static_cast<double>(nowMs % static_cast<std::int64_t>(periodMs)) / periodMs;
    // The swing is 0.4 of full scale around half of it, and the channel number shifts the phase by
    // that many radians.
    const double v = scale / 2 + scale * 0.4 * std::sin(2 * 3.14159265358979 * phase + channel);
    // Clamped into 0 to full scale minus one, the range of a raw value.
    return std::max(0L, std::min(static_cast<long>(scale) - 1, std::lround(v)));
}

std::string channelValue(const ParamSet& set, Model model, int channel, const std::map<int, long>* pinned) {
    SampleSource source;
    source.pinned = pinned;
    return valueText(set, model, channel, source);
}

std::string sampleLine(const ParamSet& set, Model model, const SampleSource& source) {
    std::string line;
    for (const BoardParam& p : set.params) {
        if (!p.channel) continue;
        // Channels appear in the order of the parameter set, each preceded by a blank.
        std::string v = valueText(set, model, std::stoi(p.id.substr(1)), source);
        if (!v.empty()) line += " " + v;
    }
    return line;
}

std::string channelValueLine(const ParamSet& set, Model model, int channel, const std::map<int, long>* pinned) {
    std::string v = channelValue(set, model, channel, pinned);
    // The leading blank is added only when there is a value, so an off channel gives an empty
    // line.
    return v.empty() ? v : " " + v;
}

std::string allChannelValues(const ParamSet& set, Model model, const std::map<int, long>* pinned) {
    std::string line;
    for (const BoardParam& p : set.params) {
        if (!p.channel) continue;
        std::string v = channelValue(set, model, std::stoi(p.id.substr(1)), pinned);
        if (!v.empty()) line += " " + v;
    }
    return line;
}

}  // namespace vorn::boardsim
