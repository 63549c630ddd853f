// The inputs plan: channels, their options, marks, conflict and channel lines.
#include "inputs/wiring_plan.h"

#include <mutex>

#include "config/parameter_table.h"

namespace {

std::string channelName(int ch) { return "a" + std::to_string(ch); }

// Moves the new marks to the end so the paint order follows the call order.
void append(std::vector<OverlayMark>& into, std::vector<OverlayMark> more) {
    into.insert(into.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

// Copies the records under the table's lock so that composing needs no lock.
PlanSource planSource(const ParameterTable& table) {
    PlanSource source;
    std::lock_guard lock(table.mutex);
    source.model = table.identity.modelLetter;
    for (const ParameterRecord& r : table.records) {
        const int ch = channelNumberOfId(r.id);
        // Only the plain "a%d" spelling names the channel ("a03" is another record).
        if (ch < 0 || ch >= kConflictChannels || r.id != channelName(ch)) continue;
        source.channels[static_cast<std::size_t>(ch)] = PlanRecord{r.value, r.description, r.type};
    }
    return source;
}

// Letters compare as codes: 'E' and '2' give 8 channels, 'F' and 'S' give 16.
int planChannelCount(char model) { return model < 'F' ? 8 : kConflictChannels; }

WiringPlan composeWiringPlan(const WiringOptions& options, const PlanSource& source, int s, int x0,
                             std::string_view conflictWord) {
    WiringPlan plan;
    const char model = source.model;
    OverlayState& state = plan.state;
    // The table starts empty for each plan.
    append(plan.marks, overlayMarks(state, 0, 0, kOverlayClearConflicts, "", s, x0, model));
    for (int ch = 0; ch < planChannelCount(model); ++ch) {
        const auto& record = source.channels[static_cast<std::size_t>(ch)];
        // No record, an empty value, or a value starting with '-' or 'z' leaves the channel out of
        // the marks and the lines.
        if (!record || record->value.empty() || record->value[0] == '-' || record->value[0] == 'z') continue;
        // A listed channel gets its text line even when no option is found for it.
        plan.channels.push_back(ch);
        // The option is looked up here, never through the channel page's list.
        const auto option =
            selectByChannel(options, optionsForChannel(options, ch, model), record->value, record->type);
        if (!option) continue;
        const WiringOption& o = options.options[static_cast<std::size_t>(*option)];
        // Use 2 marks a differential channel, which conflictLines pairs with the next channel.
        state.conflicts[static_cast<std::size_t>(ch)].use = record->value.find(",d=1") != std::string::npos ? 2 : 1;
        // The resistor flag is cleared first, so the closing mark reflects only this channel's b
        // item.
        append(plan.marks, overlayMarks(state, ch, 0, kOverlayClearResistor, "", s, x0, model));
        for (const SettingItem& item : parseSettingsList(o.settings))
            append(plan.marks, overlayMarks(state, ch, item.qualifier, item.code, item.value, s, x0, model));
        append(plan.marks, overlayMarks(state, ch, 0, kOverlayClose, "", s, x0, model));
    }
    // The end item adds no marks in overlayMarks.
    append(plan.marks, overlayMarks(state, 0, 0, kOverlayEnd, "", s, x0, model));
    // Conflicts are judged only after every channel's settings are recorded.
    plan.conflictLines = conflictLines(state, model, conflictWord);
    for (int ch : plan.channels) {
        const PlanRecord& r = *source.channels[static_cast<std::size_t>(ch)];
        const std::string name = channelName(ch);
        std::string line = name;
        // An empty description says nothing: it is left out like one that repeats the id.
        if (!r.description.empty() && r.description != name) line += " [" + r.description + "]";
        // A line reads, for example, "a3 [Tank] Thermocouple K a3=k0".
        line += " " + r.type;
        line += " " + name + "=" + r.value;
        plan.channelLines.push_back(std::move(line));
    }
    return plan;
}

std::vector<std::string> conflictLines(const OverlayState& state, char model, std::string_view conflictWord) {
    std::vector<std::string> lines;
    const int group = model == 'S' ? 4 : 8;
    // Groups stand for the channels that share a setting: 4 on model S, 8 elsewhere.
    for (int first = 0; first < kConflictChannels; first += group) {
        const ConflictEntry* lead = nullptr;
        std::string line;
        bool conflict = false;
        for (int ch = first; ch < first + group; ++ch) {
            const ConflictEntry& e = state.conflicts[static_cast<std::size_t>(ch)];
            if (e.setting.empty()) continue;
            // The first recorded channel of the group leads, and each later one is compared with
            // it.
            if (!lead) {
                lead = &e;
                line = std::string(conflictWord) + " " + channelName(ch);
                continue;
            }
            line += ", " + channelName(ch);
            if (e.setting != lead->setting || e.kind != lead->kind) conflict = true;
        }
        // A line is written only when a setting or kind differs: a0 "100k" kind 1 with a3 "100k"
        // kind 0 gives "Conflict a0, a3".
        if (conflict) lines.push_back(std::move(line));
    }
    // A differential channel takes the next channel as its partner, even across a group's end. The
    // bound ch + 1 < 16 keeps the partner inside the table: a2 with use 2 and a3 in use gives
    // "Conflict a2 a3".
    for (int ch = 0; ch + 1 < kConflictChannels; ++ch)
        if (state.conflicts[static_cast<std::size_t>(ch)].use == 2 &&
            state.conflicts[static_cast<std::size_t>(ch + 1)].use != 0)
            lines.push_back(std::string(conflictWord) + " " + channelName(ch) + " " + channelName(ch + 1));
    return lines;
}
