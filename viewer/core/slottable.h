// Time slots: the summaries from which the plot is drawn. While the loader reads, one Accumulator
// per column gathers the values of consecutive lines; storing a slot turns them into one cell per
// column (min, max, mean, count) under the time of the line that closed the slot. The
// OverviewTable covers the whole file (and keeps each slot's file offset, so that a zoom load
// can seek to a period); the ZoomTable covers the period shown. A table is filled by the load
// worker and read by the GUI at the same time: a slot is written whole before the count is raised
// (release), readers load the count (acquire) and never see a half-written slot. A table is never
// reallocated once published; a new load makes a new table.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "timestamp.h"

namespace vorn::viewer {

struct Accumulator {
    std::int32_t count = 0;
    double min = 3.4028235e38;
    double max = -3.4028235e38;
    double sum = 0;

    void reset() { *this = Accumulator{}; }
    void add(double v) {
        ++count;
        if (v < min) min = v;
        if (v > max) max = v;
        sum += v;
    }
};

// Left uninitialised in a table: a slot is written whole before readers may see it, and a table
// of 10,000 slots is made at every load.
struct SlotCell {
    double min, max, mean;
    std::int32_t count;  // values merged into the cell
};

class SlotTable {
public:
    // capacity slots of `columns` cells; when memory cannot be had the capacity becomes 0.
    SlotTable(int capacity, int columns, bool withPositions);

    int capacity() const { return capacity_; }
    int columns() const { return columns_; }
    int count() const { return count_.load(std::memory_order_acquire); }
    bool hasPositions() const { return positions_ != nullptr; }

    TimeStamp time(int i) const { return times_[i]; }
    std::int64_t position(int i) const { return positions_ ? positions_[i] : 0; }
    const SlotCell* cells(int i) const { return &cells_[std::size_t(i) * columns_]; }

    // Stores a slot from the accumulators (one per column); false when the table is full.
    bool append(TimeStamp time, std::int64_t position, const Accumulator* acc);
    // Writes slot `index` without showing it to readers (a part of a file read in parallel fills
    // its own range of slots); false beyond the capacity. setCount shows the first n slots.
    bool store(int index, TimeStamp time, std::int64_t position, const Accumulator* acc);
    void setCount(int n) { count_.store(n, std::memory_order_release); }

private:
    int capacity_ = 0;
    int columns_ = 0;
    // Allocated without being filled (see SlotCell); positions_ is null without positions.
    std::unique_ptr<TimeStamp[]> times_;
    std::unique_ptr<std::int64_t[]> positions_;
    std::unique_ptr<SlotCell[]> cells_;
    std::atomic<int> count_{0};
};

using SlotTablePtr = std::shared_ptr<const SlotTable>;

struct SlotRef {
    std::int64_t position = 0;
    TimeStamp time = 0;
};

// The last slot whose time <= t (position and time), or {0, 0} when there is none.
SlotRef slotLookupStart(const SlotTable& table, TimeStamp t);
// The position of the first slot whose time >= t, or fileLength when there is none.
std::int64_t slotLookupEnd(const SlotTable& table, TimeStamp t, std::int64_t fileLength);

}  // namespace vorn::viewer
