// The last 1000 uploaded records, as the Upload tab shows them (text lines or strip chart).
//
// recordRingAdd stores a line's text (tabs as blanks) and, when it begins with a time stamp or a
// record counter, up to ten values read from the tab-separated fields after that prefix (',' read
// as a decimal point, locale-independent). The ring has no lock of its own: it lives in the upload
// state, whose mutex guards it; the page paints from a copy.
#pragma once

#include <array>
#include <string>
#include <string_view>

struct DisplayRecord {
    bool used = false;
    int valueCount = 0;  // 0..10
    std::string text;    // at most 199 characters
    std::array<float, 10> values{};
};

struct RecordRing {
    static constexpr int kSize = 1000;
    std::array<DisplayRecord, kSize> records;
    int writePos = 0;      // the next record to write (the newest is just before it)
    bool repaint = false;  // set by every change, cleared by the painter
};

void recordRingAdd(RecordRing& ring, std::string_view line);
void recordRingClear(RecordRing& ring);
// The i-th newest record (0 the newest); nullptr past the used ones.
const DisplayRecord* recordRingNewest(const RecordRing& ring, int i);
