#include "config/config_line.h"

#include <vector>

namespace {

enum class ItemKind { Value, Name, Type };

bool keyIsWellFormed(std::string_view key) {
    if (key.empty() || key.size() > kIdMax) return false;
    for (unsigned char c : key)
        if (c <= ' ' || c == 127) return false;
    return true;
}

}  // namespace

ConfigLineResult parseConfigurationLine(ParameterTable& table, std::string_view line,
                                        const ConfigLineHooks* hooks) {
    ConfigLineResult result;
    std::string_view text = line.substr(0, kConfigLineMax);
    if (auto cr = text.find('\r'); cr != std::string_view::npos) text = text.substr(0, cr);
    if (auto lf = text.find('\n'); lf != std::string_view::npos) text = text.substr(0, lf);

    std::vector<int> updatedChannels;
    {
        std::lock_guard lock(table.mutex);
        std::size_t pos = 0;
        while (true) {
            while (pos < text.size() && text[pos] == ' ') ++pos;
            if (pos >= text.size() || text[pos] == '#') break;
            const std::size_t equals = text.find('=', pos);
            if (equals == std::string_view::npos) break;

            std::string_view key = text.substr(pos, equals - pos);
            ItemKind kind = ItemKind::Value;
            if (const auto dot = key.find('.'); dot != std::string_view::npos) {
                const std::string_view suffix = key.substr(dot + 1);
                if (suffix == "name") kind = ItemKind::Name;
                else if (suffix == "type") kind = ItemKind::Type;
                else break;
                key = key.substr(0, dot);
            }
            if (!keyIsWellFormed(key)) break;

            std::string_view value = text.substr(equals + 1);
            std::size_t next = std::string_view::npos;
            if (kind == ItemKind::Value && !isMacroId(key)) {
                if (const auto blank = value.find(' '); blank != std::string_view::npos) {
                    next = equals + 1 + blank + 1;
                    value = value.substr(0, blank);
                }
            }

            const int index = findOrFreeLocked(table.records, key);
            if (index >= 0) {
                auto& record = table.records[index];
                record.id = std::string(key);
                switch (kind) {
                    case ItemKind::Value:
                        record.value = cutText(value);
                        record.present = 1;
                        break;
                    case ItemKind::Name: record.description = cutText(value); break;
                    case ItemKind::Type: record.type = cutText(value); break;
                }
                ++table.changeCount;
                ++result.written;
                if (record.id[0] == 'a' && record.type.empty() && hooks && hooks->typeForMode)
                    record.type = cutText(hooks->typeForMode(record.value));
                if (const int channel = channelNumberOfId(record.id); channel >= 0 && channel < kChannelCount)
                    updatedChannels.push_back(channel);
            }
            if (const int channel = channelNumberOfId(key);
                channel >= 0 && channel < kChannelCount && !table.channels.test(channel)) {
                table.channels.set(channel);
                result.newChannel = true;
            }
            if (next == std::string_view::npos) break;
            pos = next;
        }
    }
    if (hooks && hooks->channelUpdated)
        for (int channel : updatedChannels) hooks->channelUpdated(channel);
    return result;
}
