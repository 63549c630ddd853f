// The local calendar time as VornTerm shows it: read from the system (localCalendarTime) and formatted as
// the date text of configuration file headers and of log stamps ("09Apr2014 21:54:30").
#pragma once

#include <ctime>
#include <string>

struct LocalTime {
    int year = 2000;  // four digits
    int month = 1;    // 1..12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local time of a calendar time, and of now.
LocalTime localTimeOf(std::time_t when);
LocalTime localTimeNow();
// The fields of a broken-down time (tm_year counts from 1900, tm_mon from 0).
LocalTime localTimeFromTm(const std::tm& tm);

// "09Apr2014 21:54:30": day, month name from "JanFebMarAprMaiJunJulAugSepOctNovDec", year, time.
std::string dateText(const LocalTime& t);
// The date text of now.
std::string dateText();
