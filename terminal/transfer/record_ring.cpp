/*
 * Stores uploaded lines in the fixed 1000-slot ring and reads them back newest first.
 * recordRingAdd overwrites the slot at writePos and advances it. recordRingNewest counts back from
 * writePos and treats slots without the used flag as the end. Callers hold the upload state's
 * mutex.
 */
#include "transfer/record_ring.h"

#include <charconv>

#include "transfer/upload_prefix.h"

namespace {

// A number at the start of text as the C library's atof reads it (leading blanks, optional sign);
// 0 when there is none.
float leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // A leading '+' is skipped here because from_chars does not accept one. A '-' is left for
    // from_chars. When no number follows, value stays 0.
    if (i < text.size() && text[i] == '+') ++i;
    float value = 0;
    std::from_chars(text.data() + i, text.data() + text.size(), value);
    return value;
}

}  // namespace

void recordRingAdd(RecordRing& ring, std::string_view line) {
    DisplayRecord& r = ring.records[static_cast<std::size_t>(ring.writePos)];
    // The slot is reset first so values from the record it replaces don't remain.
    r = DisplayRecord{};
    r.text.assign(line.substr(0, 199));
    for (char& c : r.text)
        if (c == '\t') c = ' ';
    // recordPrefix returns the length of the time stamp or counter prefix. 0 means the line
    // carries no values.
    if (std::size_t n = recordPrefix(line)) {
        std::string rest(line.substr(n, 499));
        for (char& c : rest)
            if (c == ',') c = '.';
        std::string_view v(rest);
        // Each tab-separated field gives one value, and a field with no number gives 0.
        // "1.5\tx\t2,5" gives 1.5, 0 and 2.5.
        while (r.valueCount < 10) {
            r.values[static_cast<std::size_t>(r.valueCount++)] = leadingNumber(v);
            std::size_t tab = v.find('\t');
            if (tab == std::string_view::npos) break;
            v.remove_prefix(tab + 1);
        }
    }
    r.used = true;
    ring.writePos = (ring.writePos + 1) % RecordRing::kSize;
    ring.repaint = true;
}

void recordRingClear(RecordRing& ring) {
    for (DisplayRecord& r : ring.records) r = DisplayRecord{};
    ring.writePos = 0;
    ring.repaint = true;
}

const DisplayRecord* recordRingNewest(const RecordRing& ring, int i) {
    if (i < 0 || i >= RecordRing::kSize) return nullptr;
    // The double modulo keeps the index non-negative. With writePos 0 and i 0, (-1 % 1000 + 1000)
    // % 1000 = 999.
    int pos = ((ring.writePos - 1 - i) % RecordRing::kSize + RecordRing::kSize) % RecordRing::kSize;
    const DisplayRecord& r = ring.records[static_cast<std::size_t>(pos)];
    return r.used ? &r : nullptr;
}
