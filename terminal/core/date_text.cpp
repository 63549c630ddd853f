// The local time and its date text.
#include "date_text.h"

#include <cstdio>

#include "platform/c_library.h"

LocalTime localTimeFromTm(const std::tm& tm) {
    // Converts the broken-down offsets, e.g. tm_year 114 and tm_mon 3 become year 2014 and month
    // 4.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LocalTime localTimeOf(std::time_t when) { return localTimeFromTm(localCalendarTime(when)); }

LocalTime localTimeNow() { return localTimeOf(std::time(nullptr)); }

std::string dateText(const LocalTime& t) {
    static constexpr char kMonths[] = "JanFebMarAprMaiJunJulAugSepOctNovDec";
    // A month outside 1..12 falls back to index 0, so the text shows "Jan" rather than reading
    // outside the table.
    const int m = (t.month >= 1 && t.month <= 12) ? t.month - 1 : 0;
    char buffer[64];
    // Each month name is 3 letters at offset 3*m (April: m 3, offset 9, "Apr"); the year becomes
    // year % 100 + 2000.
    std::snprintf(buffer, sizeof buffer, "%.2d%.3s%.2d %.2d:%.2d:%.2d", t.day, kMonths + 3 * m, t.year % 100 + 2000,
                  t.hour, t.minute, t.second);
    return buffer;
}

std::string dateText() { return dateText(localTimeNow()); }
