/*
 * Works out where the terminal view starts on each main-tab page from the reported heights, then
 * clamps the result to between 30 and clientHeight - 110. InputsHeaderRule replaces a large header
 * height with 46 until a height below 101 has been seen.
 */
#include "app/terminal_top.h"

#include <algorithm>

int terminalTop(const LayoutInputs& in) {
    int y = 30;
    switch (in.page) {
    case 0:
        y = 30;
        break;
    case 1:
        y = in.configGridHeight > 0 ? in.configGridHeight + 50 : 80;
        break;
    case 2:
        y = in.planOrDataSelected ? 10000 : in.inputsHeaderHeight + 460;
        break;
    case 3:
        y = in.macrosHeaderHeight + 325;
        break;
    case 4:
        y = 100000;
        break;
    case 5:
        y = in.clientHeight > 410 ? 300 + (in.clientHeight - 410) / 2 : 300;
        break;
    default:
        y = 30;
        break;
    }
    // Example: page 1 with a grid of 5000 in a 600-high client gives min(5050, 490) = 490. In a
    // 100-high client the cap is -10, so the max with 30 wins.
    y = std::min(y, in.clientHeight - 110);
    return std::max(y, 30);
}

int InputsHeaderRule::apply(int computed) {
    if (computed < 101) {
        sawSmall = true;
        return computed;
    }
    return sawSmall ? computed : 46;
}
