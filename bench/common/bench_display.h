// Shared start-up helper of the benchmark programs that make a QApplication: without a display
// (DISPLAY and WAYLAND_DISPLAY unset) they run on Qt's offscreen platform instead of stopping.
// Call before the QApplication is made; a platform chosen by the caller (QT_QPA_PLATFORM) stays.
#pragma once

#include <cstdlib>

namespace vorn::bench {

inline void useOffscreenWithoutDisplay() {
    auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return !value || !*value;
    };
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace vorn::bench
