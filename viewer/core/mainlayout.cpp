/*
 * Places each child at fixed pixel offsets; on a small client the plot size and legend width fall
 * back to 100 instead of going negative.
 */
#include "mainlayout.h"

namespace vorn::viewer {

MainLayout computeMainLayout(int W, int H, bool pageLayout) {
    MainLayout m;
    const int P = pageLayout ? 99 : 0;
    m.panelVisible = pageLayout;
    m.panel = {0, 0, W, P};
    m.plot = {5, P, W - 110 >= 0 ? W - 10 : 100, H - P - 118 >= 0 ? H - P - 18 : 100};
    m.legend = {494, 0, W - 499 >= 100 ? W - 499 : 100, 94};
    m.reload = {W - 135, H - 16, 130, 16};
    m.status = {5, H - 16, W >= 165 ? W - 145 : W - 10, 16};
    return m;
}

}  // namespace vorn::viewer
