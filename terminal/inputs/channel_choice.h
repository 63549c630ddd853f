// Finding a channel page by what a user types into the Inputs page's channel chooser: a number
// ("19"), a channel id ("a19") or the start of a channel's name ("Oven"), else a name that holds
// the text anywhere. Only channels that have a page can be chosen. The chooser lists every page's
// entry as "a<n>" followed by the channel's name when it has one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ChannelEntry {
    int channel = 0;
    std::string name;  // the channel's name or description; may be empty
};

// The text of a chooser entry: "a19", or "a19  Oven" with a name.
std::string channelEntryText(const ChannelEntry& e);

// The channel the typed text names among the entries; none when nothing fits.
std::optional<int> chooseChannel(std::string_view typed, const std::vector<ChannelEntry>& entries);
