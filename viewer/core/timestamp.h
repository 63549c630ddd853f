// The viewer's time base: a TimeStamp counts milliseconds since 2000-01-01 00:00:00.000.
// DateParts is the broken-down form used to convert, format and step times. The calendar is
// the board's simple one: every fourth year from 2000 is a leap year (no century rule).
// Time steps (year .. ten milliseconds) are "levels"; cutDown and stepBy work on them for the
// time axis and the period panel.
#pragma once

#include <cstdint>
#include <string>

namespace vorn::viewer {

using TimeStamp = std::int64_t;

struct DateParts {
    int year = 0;   // years since 2000
    int month = 0;  // 1..12, 0 for a time-only stamp
    int day = 0;    // 1..31, 0 for a time-only stamp
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;  // 0..999
};

bool isLeapYear(int yearsSince2000);
int monthLength(int yearsSince2000, int month);

TimeStamp toTimeStamp(const DateParts& parts);
DateParts toDateParts(TimeStamp t);

// Three-letter French month name for month 1..12 ("Jan", "Fev", ... "Dec").
std::string monthName(int month);

// "05Mar2008 14:07:09", with ":mmm" appended when withMilliseconds is set.
std::string formatTimeLong(TimeStamp t, bool withMilliseconds);

// Step levels: 0 year, 1 month, 2 day, 3 hour, 4 minute, 5 second, 6 hundred ms, 7 ten ms.
enum { LevelYear = 0, LevelMonth, LevelDay, LevelHour, LevelMinute, LevelSecond, LevelCentis, LevelTens };

struct LevelRecord {
    int minimum;
    std::int64_t unitLength;
    bool longUnit;
};
const LevelRecord& levelRecord(int level);

// Keeps the fields above `level` and sets the fields from `level` down to their minimum.
// Level 7 keeps whole hundreds of milliseconds, level 8 whole tens.
TimeStamp cutDown(TimeStamp t, int level);

// t moved by `multiple` units of `level` (negative to go back); calendar levels are stepped in
// DateParts with carries, finer levels by adding milliseconds.
TimeStamp stepBy(TimeStamp t, int level, int multiple);

}  // namespace vorn::viewer
