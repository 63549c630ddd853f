// Recognises the time stamp at the start of a data-file line. Three forms exist: a slashed date
// "dd/mm/yyyy hh:mm:ss" (or month first), "yyyy:mm:dd hh:mm:ss", and a time of day alone; the
// seconds and a ":mmm" millisecond part are optional. A line without a stamp that starts with
// "nnn:" continues the previous line's second with nnn milliseconds. StampReader carries what the
// recognition learns across lines: the field separator met after the stamp and the counters that
// decide whether slashed dates are day-first or month-first.
#pragma once

#include <cstddef>
#include <string_view>

#include "timestamp.h"

namespace vorn::viewer {

enum DateOrder { OrderYearFirst = 0, OrderDayFirst = 1, OrderMonthFirst = 2 };

struct DateOrderCounters {
    int yearFirst = 0;  // lines of the form yyyy:mm:dd
    int secondIsMonth = 0;
    int firstIsMonth = 0;
    int prevFirst = 0;  // numbers of the previous slashed date (kept across scans)
    int prevSecond = 0;
};

// The date of the last stamp read ("yyyy:mm:dd" or slashed, in the order it was read in) and its
// first millisecond: the lines of one day skip the calendar. The minute of the last stamp with
// seconds ("yyyy:mm:dd hh:mm", its first 16 characters) and its first millisecond: the lines of
// one minute read only their seconds.
struct DateMemo {
    char text[10] = {};
    int form = 0;
    int order = -1;
    TimeStamp dayStart = 0;
    char minuteText[16] = {};
    int minuteForm = 0;  // 0: none kept
    int minuteOrder = -1;
    int first = 0, second = 0;  // a slashed date's two numbers, for the date-order counters
    TimeStamp minuteStart = 0;
};

struct StampReader {
    char separator = '\t';
    int dateOrder = OrderYearFirst;
    DateOrderCounters counters;
    DateMemo date;
};

// Clears the three counters (not the previous numbers), as at the start of a scan.
void clearDateCounters(DateOrderCounters& c);
int decideDateOrder(const DateOrderCounters& c);

// A stamp at the start of `line`: on success sets reader.separator and returns the time and the
// index of the separator that follows the stamp.
bool parseTimeStamp(StampReader& reader, std::string_view line, TimeStamp& time, std::size_t& rest);

// A data line: a stamped line, or a continuation line when `time` already holds a non-zero time.
// `rest` is where value fields are counted from (0 for a continuation line).
bool parseStampedLine(StampReader& reader, std::string_view line, TimeStamp& time, std::size_t& rest);

// As parseStampedLine, but a slashed date refused in the reader's date order is read in the other
// one (the order of a new file is not known before its lines are counted). The reader's order and
// counters are left as parseStampedLine leaves them.
bool parseStampedLineAnyOrder(StampReader& reader, std::string_view line, TimeStamp& time, std::size_t& rest);

}  // namespace vorn::viewer
