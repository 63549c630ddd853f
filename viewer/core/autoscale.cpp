/*
 * Finds a column's value range over a time period. A binary search over slot times gives the first
 * slot at or after the start, and the cells from there up to the end are merged. The zoom table is
 * asked first, and the overview only when the zoom table holds no value there.
 */
#include "autoscale.h"

#include <algorithm>

namespace vorn::viewer {
namespace {

bool tableRange(const SlotTable* t, int column, TimeStamp start, TimeStamp end, double& min, double& max) {
    if (!t || column < 0 || column >= t->columns()) return false;
    // Only the first capacity slots are searched, even when count is greater.
    const int n = std::min(t->count(), t->capacity());
    // First slot at or after start.
    int lo = 0, hi = n;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (t->time(mid) < start) lo = mid + 1;
        else
            hi = mid;
    }
    bool any = false;
    for (int i = lo; i < n && t->time(i) <= end; ++i) {
        const SlotCell& c = t->cells(i)[column];
        if (c.count <= 0 || c.min > c.max) continue;
        min = any ? std::min(min, c.min) : c.min;
        max = any ? std::max(max, c.max) : c.max;
        any = true;
    }
    return any;
}

}  // namespace

bool periodRange(const SlotTable* zoom, const SlotTable* overview, int column, TimeStamp start, TimeStamp end,
                 double& min, double& max) {
    return tableRange(zoom, column, start, end, min, max) || tableRange(overview, column, start, end, min, max);
}

}  // namespace vorn::viewer
