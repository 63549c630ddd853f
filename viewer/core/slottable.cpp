/*
 * Stores, per slot, a time, an optional file position and each column's min, max, mean and count
 * in arrays sized once at construction. It also looks up file positions by time. append writes a
 * slot's data before a release store raises the count, so the count never covers a slot whose data
 * is not yet in place.
 */
#include "slottable.h"

#include <new>

namespace vorn::viewer {

SlotTable::SlotTable(int capacity, int columns, bool withPositions) : columns_(columns) {
    const std::size_t slots = std::size_t(capacity > 0 ? capacity : 0);
    // new T[n] leaves these trivial types unfilled: the pages are touched as slots are stored.
    times_.reset(new (std::nothrow) TimeStamp[slots]);
    if (withPositions) positions_.reset(new (std::nothrow) std::int64_t[slots]);
    cells_.reset(new (std::nothrow) SlotCell[slots * std::size_t(columns > 0 ? columns : 0)]);
    // The table takes the capacity only when every needed array was allocated; otherwise capacity_
    // keeps its default and store rejects slots beyond it.
    if (times_ && cells_ && (positions_ || !withPositions)) capacity_ = capacity;
}

bool SlotTable::append(TimeStamp time, std::int64_t position, const Accumulator* acc) {
    int n = count_.load(std::memory_order_relaxed);
    // A full table or a failed allocation makes append return false and leaves the count
    // unchanged.
    if (!store(n, time, position, acc)) return false;
    count_.store(n + 1, std::memory_order_release);
    return true;
}

bool SlotTable::store(int n, TimeStamp time, std::int64_t position, const Accumulator* acc) {
    if (n < 0 || n >= capacity_) return false;
    times_[n] = time;
    if (positions_) positions_[n] = position;
    SlotCell* cell = &cells_[std::size_t(n) * columns_];
    for (int c = 0; c < columns_; ++c) {
        cell[c].min = acc[c].min;
        cell[c].max = acc[c].max;
        // An accumulator with no values gives a mean of 0 instead of dividing by zero.
        cell[c].mean = acc[c].count > 0 ? acc[c].sum / acc[c].count : 0.0;
        cell[c].count = acc[c].count;
    }
    return true;
}

SlotRef slotLookupStart(const SlotTable& table, TimeStamp t) {
    SlotRef ref;
    int n = table.count();
    // A linear scan keeps the last slot whose time is at or before t; if there is none, ref keeps
    // SlotRef's defaults.
    for (int i = 0; i < n; ++i)
        if (table.time(i) <= t) ref = {table.position(i), table.time(i)};
    return ref;
}

std::int64_t slotLookupEnd(const SlotTable& table, TimeStamp t, std::int64_t fileLength) {
    int n = table.count();
    // The first slot at or after t gives the end position; if there is none, the file length is
    // returned.
    for (int i = 0; i < n; ++i)
        if (table.time(i) >= t) return table.position(i);
    return fileLength;
}

}  // namespace vorn::viewer
