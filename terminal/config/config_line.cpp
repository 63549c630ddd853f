/*
 * Parses configuration lines into items and applies them to a parameter table.
 * splitConfigurationLine walks the text left to right and returns views into the caller's text,
 * stopping at a comment or at the first malformed item. parseConfigurationLine cuts the line to
 * the receive limit and to its first CR or LF, splits it, then writes each item into a record
 * while holding the table's mutex. The typeForMode hook is called with that lock held;
 * channelUpdated is called only after it is released, for the channels collected in between.
 */
#include "config/config_line.h"

#include <vector>

namespace {

bool keyIsWellFormed(std::string_view key) {
    // An empty key (as in "=5 ad=1") or one longer than kIdMax is refused; in the tests, "abcdefg"
    // (seven characters) ends the line.
    if (key.empty() || key.size() > kIdMax) return false;
    for (unsigned char c : key)
        if (c <= ' ' || c == 127) return false;
    return true;
}

}  // namespace

ConfigLineItems splitConfigurationLine(std::string_view text) {
    ConfigLineItems result;
    std::size_t pos = 0;
    while (true) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos >= text.size()) return result;
        // rest is set before each attempt so that it marks where reading stopped; an accepted item
        // clears it again.
        result.rest = text.substr(pos);
        if (text[pos] == '#') return result;
        // The first '=' splits key from value, so in "as=x=y" the value is "x=y".
        const std::size_t equals = text.find('=', pos);
        if (equals == std::string_view::npos) return result;

        ConfigItem item;
        item.id = text.substr(pos, equals - pos);
        // Only the first dot splits: "a3.type" gives the id "a3" with kind Type. An unknown suffix
        // such as ".unit" ends the line, and every later item is dropped.
        if (const auto dot = item.id.find('.'); dot != std::string_view::npos) {
            const std::string_view suffix = item.id.substr(dot + 1);
            if (suffix == "name") item.kind = ConfigItemKind::Name;
            else if (suffix == "type")
                item.kind = ConfigItemKind::Type;
            else
                return result;
            item.id = item.id.substr(0, dot);
        }
        if (!keyIsWellFormed(item.id)) return result;

        // A plain value ends at its first blank; macro values, names and types run to the end.
        item.value = text.substr(equals + 1);
        std::size_t next = std::string_view::npos;
        // Macro values keep the rest of the line, ';' and blanks included ("m3=go ; wt 5"). Name
        // and Type texts also run to the end, so "a3.type=PT100 4 wire ad=5" takes in "ad=5".
        if (item.kind == ConfigItemKind::Value && !isMacroId(item.id)) {
            if (const auto blank = item.value.find(' '); blank != std::string_view::npos) {
                // Skips exactly one blank; further blanks are skipped at the loop's top. For
                // "ad=100ms as=1": equals=2 and blank=5 in the value, so next=2+1+5+1=9, the 'a'
                // of "as".
                next = equals + 1 + blank + 1;
                item.value = item.value.substr(0, blank);
            }
        }
        result.items.push_back(item);
        result.rest = {};
        // A value with no blank ends the line. A trailing blank ("ad=1 ") sets next to the text's
        // end, and the loop then returns with rest empty.
        if (next == std::string_view::npos) return result;
        pos = next;
    }
}

ConfigLineResult parseConfigurationLine(ParameterTable& table, std::string_view line, const ConfigLineHooks* hooks) {
    ConfigLineResult result;
    // The cut comes before the CR/LF search. In the tests, "as=2" placed past kConfigLineMax is
    // never seen.
    std::string_view text = line.substr(0, kConfigLineMax);
    // "ad=7\r as=1" applies only "ad=7": everything after the CR is gone.
    if (auto cr = text.find('\r'); cr != std::string_view::npos) text = text.substr(0, cr);
    if (auto lf = text.find('\n'); lf != std::string_view::npos) text = text.substr(0, lf);

    if (text.empty()) return result;
    const ConfigLineItems split = splitConfigurationLine(text);
    // Returns before taking the lock when there is nothing to write.
    if (split.items.empty()) return result;  // blank, comment or not a configuration line
    std::vector<int> updatedChannels;
    {
        std::lock_guard lock(table.mutex);
        for (const ConfigItem& item : split.items) {
            // A negative index leaves the item unwritten, but it can still mark a channel below.
            const int index = findOrFreeLocked(table.records, item.id);
            if (index >= 0) {
                auto& record = table.records[index];
                record.id = std::string(item.id);
                switch (item.kind) {
                case ConfigItemKind::Value:
                    record.value = cutText(item.value);
                    // Only a Value item sets present. A .name or .type item leaves present as it
                    // was, which the tests check for "a3.name".
                    record.present = 1;
                    break;
                case ConfigItemKind::Name:
                    record.description = cutText(item.value);
                    break;
                case ConfigItemKind::Type:
                    record.type = cutText(item.value);
                    break;
                }
                // Counted once per item written, so "ad=1 ad=2" counts two.
                ++table.changeCount;
                ++result.written;
                // The hook fills a type only while the record has none. For "a5=t0 a5.type=Given",
                // the first item gets the hook's type and the second overwrites it without a new
                // question.
                if (record.id[0] == 'a' && record.type.empty() && hooks && hooks->typeForMode)
                    record.type = cutText(hooks->typeForMode(record.value, table.identity.modelLetter));
                // Pushed once per written item, so two items on one channel report it twice.
                if (const int channel = channelNumberOfId(record.id); channel >= 0 && channel < kChannelCount)
                    updatedChannels.push_back(channel);
            }
            // Uses the item's id, whether or not a record was written; newChannel is set only the
            // first time a channel's bit is set.
            if (const int channel = channelNumberOfId(item.id);
                channel >= 0 && channel < kChannelCount && !table.channels.test(channel)) {
                table.channels.set(channel);
                result.newChannel = true;
            }
        }
    }
    // Called after the lock is released, so a handler may read the table.
    if (hooks && hooks->channelUpdated)
        for (int channel : updatedChannels) hooks->channelUpdated(channel);
    return result;
}
