// Units of the shown values.
#include "inputs/value_units.h"

std::string channelRealUnit(const WiringOptions& w, int channel, char modelLetter, std::string_view value,
                            std::string_view type) {
    // Lists the options on this model's board that cover the channel, then picks one by its stored
    // type or, with no type, by its mode code. No fitting option gives an empty unit.
    const auto selected = selectByChannel(w, optionsForChannel(w, channel, modelLetter), value, type);
    return selected ? optionUnit(w.options[static_cast<std::size_t>(*selected)]) : std::string();
}

std::string displayUnit(DisplayMode mode, std::string_view realUnit) {
    switch (mode) {
    case DisplayMode::Millivolt:
        return "mV";
    case DisplayMode::Real:
        return std::string(realUnit);
    case DisplayMode::Raw:
        break;
    }
    // Raw mode, and any value outside the listed cases, shows no unit.
    return {};
}

std::string withUnit(std::string text, std::string_view unit) {
    if (text.empty() || unit.empty()) return text;
    return text + " " + std::string(unit);
}
