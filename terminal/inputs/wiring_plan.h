// The inputs plan: the wiring settings of every analogue channel 0-15 on one board picture, the
// conflicts between channels that share a resistor network or a group jumper, and one text line per
// channel.
//
// planSource copies what the plan needs out of the parameter table (the model letter and the
// records a0..a15) under the table's lock; composeWiringPlan finds each channel's wiring option on
// its own (the channel page's option list and selection are never consulted nor changed), turns
// the option's settings into overlay marks at scale s and x offset x0 (wiring_overlay.h) and writes
// the conflict and channel lines. The Qt side (plan_drawing.h) only paints the result.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inputs/wiring_options.h"
#include "inputs/wiring_overlay.h"

struct ParameterTable;

// One channel record as the plan reads it.
struct PlanRecord {
    std::string value;
    std::string description;
    std::string type;
};

struct PlanSource {
    char model = 0;                                                     // the board's model letter
    std::array<std::optional<PlanRecord>, kConflictChannels> channels;  // a0 .. a15
};

struct WiringPlan {
    std::vector<OverlayMark> marks;
    std::vector<std::string> conflictLines;  // drawn in red from y = 100 s
    std::vector<std::string> channelLines;   // then in black
    OverlayState state;                      // the conflict table as the drawing left it
    std::vector<int> channels;               // the channels drawn, in order
};

PlanSource planSource(const ParameterTable& table);

// The channels the plan covers: 0-7 for model letters before 'F', else 0-15.
int planChannelCount(char model);

// The plan at scale s and x offset x0; conflictWord is the catalogue's "Conflict".
WiringPlan composeWiringPlan(const WiringOptions& options, const PlanSource& source, int scale, int x0,
                             std::string_view conflictWord);

// The conflict lines of a filled conflict table: per group of 4 channels (model 'S') or 8 (others)
// one line "Conflict a0, a3" when settings or kinds differ; then "Conflict a2 a3" for a
// differential channel whose partner is used too.
std::vector<std::string> conflictLines(const OverlayState& state, char model, std::string_view conflictWord);
