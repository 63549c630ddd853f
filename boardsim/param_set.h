// The board's configuration: every parameter a model has, in the board's own order, with its value,
// description and (for analogue channels) name and input type. Built from the factory table of
// each model; "z;" puts the factory values back. The listing of "conf" is formed here too.
#pragma once

#include "board_model.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorn::boardsim {

struct BoardParam {
    std::string id;           // 1..6 characters, e.g. "ad", "a12", "gre3"
    std::string value;        // as the board lists it; never holds a blank unless a macro
    std::string description;  // what the parameter is for (shown by "help <id>")
    std::string name;         // channels only: the ".name" item
    std::string type;         // channels only: the ".type" item
    bool statistics = false;  // a counter the board keeps; not configuration, "z;" leaves it
    bool channel = false;     // a0, a1, ...
    bool macro = false;       // m0, m1, ...: value may hold blanks and ';', listed on its own line
};

struct ParamSet {
    std::vector<BoardParam> params;
};

// Longest value the board stores; longer values are cut.
inline constexpr std::size_t kMaxValueLength = 99;
// Longest listing line that holds more than one item.
inline constexpr std::size_t kMaxListingLine = 61;

// The factory configuration of a model: every id the PC's templates know for the model's
// availability column (gry from firmware 1202 on), a few ids of the board's own, and the
// statistics counters.
ParamSet factoryParams(Model model, int firmwareVersion);

// The factory configuration with the changes a user has made on a board in use (another
// sample rate, channel definitions, macros), so that a factory erase visibly changes something.
ParamSet siteParams(Model model, int firmwareVersion);

// Puts the factory values, names and types back; statistics counters keep their counts.
void resetToFactory(ParamSet& set, Model model, int firmwareVersion);

BoardParam* findParam(ParamSet& set, std::string_view id);
const BoardParam* findParam(const ParamSet& set, std::string_view id);

// The listing lines (without the identity line and without line ends): items "id=value" joined
// by one blank in lines of at most kMaxListingLine characters (an item longer than that stands
// alone); each macro on a line of its own; a channel's ".name" and ".type" items on lines of
// their own right after the line holding the channel.
std::vector<std::string> listingLines(const ParamSet& set);

}  // namespace vorn::boardsim
