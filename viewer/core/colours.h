// The viewer's colour table: 16 background colours and 16 curve colours (the same rows, as
// 0x00BBGGRR like the settings file stores them) and the five grid pen styles.
#pragma once

#include <cstdint>

namespace vorn::viewer {

inline constexpr std::uint32_t kColourRow[16] = {
    0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0080, 0x000080, 0x00FFFF, 0x800000, 0x800080,
    0x008000, 0xFF0000, 0xFF00FF, 0xFFFF00, 0x000000, 0x808080, 0xC0C0C0, 0xE0E0E0,
};

inline std::uint32_t curveColour(int index) { return kColourRow[(index >= 0 && index < 16) ? index : 0]; }
inline std::uint32_t backgroundColour(int index) { return kColourRow[(index >= 0 && index < 16) ? index : 0]; }

// Grid pen styles 1..5: solid, dash, dot, dash-dot, dash-dot-dot (0: no line).
enum GridPen { GridNone = 0, GridSolid, GridDash, GridDot, GridDashDot, GridDashDotDot };

}  // namespace vorn::viewer
