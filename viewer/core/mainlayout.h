// Where the main window's children go for a client size W x H: the panel on top (when the page
// layout is on), the plot below it, the legend inside the panel, and the status strip and the
// reload button along the bottom.
#pragma once

namespace vorn::viewer {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

struct MainLayout {
    Rect panel, plot, legend, reload, status;
    bool panelVisible = true;
};

MainLayout computeMainLayout(int width, int height, bool pageLayout);

}  // namespace vorn::viewer
