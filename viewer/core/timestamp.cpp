/*
 * Converts between TimeStamp, milliseconds from the start of 2000-01-01, and calendar parts whose
 * year counts from 2000. On that it builds the plot's time levels: rounding a time down and
 * stepping by whole units. Both directions treat every year divisible by four as a leap year, and
 * floorDiv keeps times before 2000 on the right day.
 */
#include "timestamp.h"

#include <array>
#include <cstdio>

namespace vorn::viewer {
namespace {

constexpr std::array<int, 12> kMonthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr const char* kMonthNames = "JanFevMarAvrMaiJunJulAouSepOctNovDec";
constexpr std::int64_t kDayMs = 86400000;

// Rounds toward minus infinity: floorDiv(-1, 1000) is -1 where plain division gives 0, so 1 ms
// before 2000 reads as 23:59:59.999 of the day before.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days from 2000-01-01 to the first day of year y (negative before 2000).
std::int64_t daysBeforeYear(std::int64_t y) { return 365 * y + floorDiv(y + 3, 4); }

// Levels run from year to ten milliseconds. The second field is a unit length in milliseconds,
// which stepBy adds only for levels finer than a day, so the year and month lengths here are
// nominal.
constexpr std::array<LevelRecord, 8> kLevels{{
    {0, 31536000000LL, true},
    {1, 2678400000LL, true},
    {1, 86400000LL, true},
    {0, 3600000LL, false},
    {0, 60000LL, false},
    {0, 1000LL, false},
    {0, 100LL, false},
    {0, 10LL, false},
}};

}  // namespace

// Adding 4 keeps the remainder non-negative before 2000: year -4 is a leap year, year -1 is not.
bool isLeapYear(int y) { return ((y % 4) + 4) % 4 == 0; }

int monthLength(int y, int month) {
    if (month < 1 || month > 12) return 31;
    return kMonthDays[month - 1] + ((month == 2 && isLeapYear(y)) ? 1 : 0);
}

// Example: 2008-03-05 is year 8, so 2922 days precede that year. January and a leap February add
// 60, then 5 less 1 is added, giving day 2986.
TimeStamp toTimeStamp(const DateParts& p) {
    // Days before each month of a common year; the whole year for a month past December.
    static constexpr int kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    std::int64_t days = daysBeforeYear(p.year);
    if (p.month > 1) {
        const int full = p.month > 13 ? 12 : p.month - 1;  // months wholly before
        days += kDaysBefore[full] + ((full >= 2 && isLeapYear(p.year)) ? 1 : 0);
    }
    days += p.day;
    if (days != 0) days -= 1;
    return ((days * 86400 + std::int64_t(p.hour) * 3600 + std::int64_t(p.minute) * 60 + p.second) * 1000) +
           p.millisecond;
}

// The day count is split into four-year cycles of 1461 days, then years and months are walked. For
// 2986 days, 64 remain after two cycles; year 8 keeps them, and taking off 31 and 29 leaves March
// 5.
DateParts toDateParts(TimeStamp t) {
    DateParts p;
    std::int64_t seconds = floorDiv(t, 1000);
    p.millisecond = int(t - seconds * 1000);
    std::int64_t days = floorDiv(seconds, 86400);
    std::int64_t rest = seconds - days * 86400;
    p.hour = int(rest / 3600);
    p.minute = int((rest % 3600) / 60);
    p.second = int(rest % 60);
    std::int64_t cycles = floorDiv(days, 1461);  // four-year cycles, leap year first
    days -= cycles * 1461;
    std::int64_t year = cycles * 4;
    while (true) {
        int len = isLeapYear(int(year)) ? 366 : 365;
        if (days < len) break;
        days -= len;
        ++year;
    }
    p.year = int(year);
    int month = 1;
    while (month < 12 && days >= monthLength(p.year, month)) {
        days -= monthLength(p.year, month);
        ++month;
    }
    p.month = month;
    p.day = int(days) + 1;
    return p;
}

std::string monthName(int month) {
    if (month < 1 || month > 12) return "???";
    return std::string(kMonthNames + 3 * (month - 1), 3);
}

std::string formatTimeLong(TimeStamp t, bool withMilliseconds) {
    DateParts p = toDateParts(t);
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%02d%.3s%04d %.2d:%.2d:%.2d", p.day, monthName(p.month).c_str(),
                          2000 + p.year, p.hour, p.minute, p.second);
    if (withMilliseconds && n > 0 && n < int(sizeof buf))
        std::snprintf(buf + n, sizeof buf - n, ":%03d", p.millisecond);
    return buf;
}

const LevelRecord& levelRecord(int level) {
    if (level < 0) level = 0;
    if (level > 7) level = 7;
    return kLevels[level];
}

// Level 3 turns 2008-03-05 14:07:09 into the start of that day; level 2 turns it into 2008-03-01.
TimeStamp cutDown(TimeStamp t, int level) {
    DateParts p = toDateParts(t);
    if (level <= 0) p.year = 0;
    if (level <= 1) p.month = 1;
    if (level <= 2) p.day = 1;
    if (level <= 3) p.hour = 0;
    if (level <= 4) p.minute = 0;
    if (level <= 5) p.second = 0;
    if (level <= 6) p.millisecond = 0;
    else if (level == 7)
        p.millisecond -= p.millisecond % 100;
    else
        p.millisecond -= p.millisecond % 10;
    return toTimeStamp(p);
}

TimeStamp stepBy(TimeStamp t, int level, int multiple) {
    if (level > LevelDay) return t + multiple * levelRecord(level).unitLength;
    DateParts p = toDateParts(t);
    if (level == LevelYear) p.year += multiple;
    else if (level == LevelMonth)
        p.month += multiple;
    else
        p.day += multiple;
    // Bring the month into 1..12, carrying into the year.
    int m0 = p.month - 1;
    // Month 0, from stepping back out of January, gives m0 = -1: the year drops by one and the
    // month becomes 12.
    p.year += int(floorDiv(m0, 12));
    p.month = int(m0 - floorDiv(m0, 12) * 12) + 1;
    if (p.day < 1) {  // day 0 (or less, stepping back) becomes the last day of the previous month
        if (--p.month < 1) {
            p.month = 12;
            --p.year;
        }
        p.day = monthLength(p.year, p.month);
    } else if (p.day > monthLength(p.year, p.month)) {  // past the month's end: day 1 of the next
        p.day = 1;
        if (++p.month > 12) {
            p.month = 1;
            ++p.year;
        }
    }
    return toTimeStamp(p);
}

}  // namespace vorn::viewer
