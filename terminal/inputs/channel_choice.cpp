// The channel chooser's matching.
#include "inputs/channel_choice.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The character goes through unsigned char so that bytes above 127 are valid arguments to
    // std::tolower.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string channelEntryText(const ChannelEntry& e) {
    std::string t = "a" + std::to_string(e.channel);
    if (!e.name.empty() && e.name != t) t += "  " + e.name;
    return t;
}

// Order of tries: a channel number (up to 4 digits, optional 'a' or 'A'), then a case-blind name
// prefix, then a case-blind name substring; the first entry in list order wins each try, and
// entries without a name never match by name.
std::optional<int> chooseChannel(std::string_view typed, const std::vector<ChannelEntry>& entries) {
    const std::string_view t = trimmed(typed);
    if (t.empty()) return std::nullopt;
    // A number, with or without the 'a' of the id (a whole entry text picked from the list too).
    std::string_view digits = t;
    if (digits.front() == 'a' || digits.front() == 'A') digits.remove_prefix(1);
    std::size_t n = 0;
    while (n < digits.size() && n < 4 && std::isdigit(static_cast<unsigned char>(digits[n]))) ++n;
    // Digits followed by a blank cover a whole picked entry such as "a19  Oven", which then
    // resolves to 19.
    if (n > 0 && (n == digits.size() || digits[n] == ' ')) {
        const int channel = std::stoi(std::string(digits.substr(0, n)));
        for (const ChannelEntry& e : entries)
            if (e.channel == channel) return channel;
        // A bare number with no page gives no channel at all; only "number blank text" falls
        // through to the name search with the whole text.
        if (n == digits.size()) return std::nullopt;
    }
    const std::string wanted = lower(t);
    for (const ChannelEntry& e : entries)
        if (lower(e.name).rfind(wanted, 0) == 0 && !e.name.empty()) return e.channel;
    for (const ChannelEntry& e : entries)
        if (!e.name.empty() && lower(e.name).find(wanted) != std::string::npos) return e.channel;
    return std::nullopt;
}
