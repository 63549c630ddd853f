// The configuration line: the text syntax shared by the board's listing, the download, the
// configuration files and the single lines of the Inputs and Macros pages.
//
// A line is made of items separated by blanks: 'id=value', 'id.name=text', 'id.type=text'. A plain
// value ends at the first blank; a macro value (m0, m1, ...) and a .name or .type text run to the
// end of the line. A '#' where an item would begin ends the line. A malformed item (no '=', a key
// over 6 characters, empty or holding a blank, an unknown suffix) ends the parsing of the line;
// items already applied stay applied.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/parameter_table.h"

inline constexpr std::size_t kConfigLineMax = 998;

struct ConfigLineHooks {
    // The input type whose mode code matches a channel value on the board's model (the inputs
    // plan); empty for none. Called with the table locked: it must not touch the table.
    std::function<std::string(std::string_view value, char modelLetter)> typeForMode;
    // A channel record a<n> (n < 256) was written; called after the table is unlocked.
    std::function<void(int channel)> channelUpdated;
};

struct ConfigLineResult {
    int written = 0;          // records written
    bool newChannel = false;  // a channel not in ChannelPresence was added
};

enum class ConfigItemKind { Value, Name, Type };

struct ConfigItem {
    std::string_view id;  // the parameter id, without ".name" / ".type"
    ConfigItemKind kind = ConfigItemKind::Value;
    std::string_view value;  // the value, or the name or type text
};

struct ConfigLineItems {
    std::vector<ConfigItem> items;  // the well-formed items, in line order
    std::string_view rest;          // where reading stopped (a comment, a malformed item); else empty
};

// Cuts a line into its items as parseConfigurationLine reads them (the views point into text).
ConfigLineItems splitConfigurationLine(std::string_view text);

// Applies one line to a table (the working table, or the scratch table of a compare).
ConfigLineResult parseConfigurationLine(ParameterTable& table, std::string_view line,
                                        const ConfigLineHooks* hooks = nullptr);
