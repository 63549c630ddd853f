// Where the settings of a wiring option are marked on a board picture: boxes round jumpers and
// resistor networks, bars, and red labels, at scale s (1 for the channel page's small picture) and
// x offset x0. overlayMarks turns one settings item of one channel into marks and records what the
// item means for conflicts (the 16-entry table of channels 0-15); the Qt side only paints them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kConflictChannels = 16;
inline constexpr std::uint32_t kMarkRed = 0xff0000;
inline constexpr std::uint32_t kMarkGreen = 0x00ff00;

struct ConflictEntry {
    std::string setting;  // at most 19 characters
    int kind = 0;
    int use = 0;
};

struct OverlayState {
    std::array<ConflictEntry, kConflictChannels> conflicts;
    bool resistor = false;
};

struct OverlayMark {
    enum Kind { Box, Bar, Label } kind = Box;
    int x = 0, y = 0, w = 0, h = 0;  // box and bar: rectangle; label: position
    int thickness = 1;               // box: drawn this many times growing outwards
    std::uint32_t color = kMarkRed;
    std::string text;
};

// Item codes 0 (clear the conflict table), 1 (clear the resistor flag), 198 (closing marks of
// models E and F) and 199 take no value; the letters g, f, b, c, x, y are settings items.
inline constexpr int kOverlayClearConflicts = 0;
inline constexpr int kOverlayClearResistor = 1;
inline constexpr int kOverlayClose = 198;
inline constexpr int kOverlayEnd = 199;

std::vector<OverlayMark> overlayMarks(OverlayState& state, int channel, char qualifier, int code,
                                      std::string_view value, int scale, int x0, char model);
