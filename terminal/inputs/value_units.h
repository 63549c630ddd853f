// The unit a channel's values are shown in: millivolt mode shows "mV", raw values have none, and
// real values carry the unit of the wiring option the channel holds (the option the channel page
// shows for it: by its stored type, else by its mode code). The data page and the calculator ask
// here, so both always name the same unit.
#pragma once

#include <string>
#include <string_view>

#include "inputs/online_values.h"
#include "inputs/wiring_options.h"

// The unit of a channel's real values; empty when its option gives none or no option fits.
std::string channelRealUnit(const WiringOptions& w, int channel, char modelLetter, std::string_view value,
                            std::string_view type);

// The unit in a display mode, given the channel's real-value unit.
std::string displayUnit(DisplayMode mode, std::string_view realUnit);

// "text unit", or the text alone when either is empty.
std::string withUnit(std::string text, std::string_view unit);
