// The value lines the board prints for "a<n>" and "a?": " a5: 1234 567.89 =5.67", that is the
// raw ADC value, the millivolts and '=' with the real value that the channel's definition
// ("a*3.814685+0,2") makes of it. The raw values are made up but stable for a channel.
#pragma once

#include "board_model.h"
#include "param_set.h"

#include <cstdint>
#include <map>
#include <string>

namespace vorn::boardsim {

// The millivolts of a raw ADC value by the board's factors: model E and 2 raw × 2.5, F raw ×
// 2500 / 65536, S raw × 1225 / 7864320.
double millivoltsOf(Model model, long raw);

// The value text of one channel, "a5: 1234 567.89 =5.67", or empty when the board has no such
// channel or it is switched off ("-" or no definition).
// pinned: raw values fixed by --raw, by channel (null or missing: the made-up value).
std::string channelValue(const ParamSet& set, Model model, int channel, const std::map<int, long>* pinned = nullptr);

// The line for "a<n>": a blank and the channel's value text; empty when there is none.
std::string channelValueLine(const ParamSet& set, Model model, int channel,
                             const std::map<int, long>* pinned = nullptr);

// The line for "a?": every channel that is on, each as a blank and its value text.
std::string allChannelValues(const ParamSet& set, Model model, const std::map<int, long>* pinned = nullptr);

// Where the raw values of a sampling line come from and how the real value is marked.
struct SampleSource {
    const std::map<int, long>* pinned = nullptr;  // --raw values win over everything
    bool wave = false;                            // --wave: each channel a sine over time, its own period
    std::int64_t nowMs = 0;                       // the time the line stands for (wave values)
    char realMark = '=';                          // model E's sampling lines mark the real value with '/'
};

// The wave's raw value of a channel at a time: a sine around half the full scale whose period is
// 20 s plus 7 s per channel (modulo 11), so neighbouring channels never move alike.
long waveRaw(Model model, int channel, std::int64_t nowMs);

// One sampling line ("a N,P"): every channel that is on, from the given source.
std::string sampleLine(const ParamSet& set, Model model, const SampleSource& source);

}  // namespace vorn::boardsim
