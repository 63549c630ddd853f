/*
 * Converts between proleptic Gregorian dates and milliseconds since 1970-01-01, and keeps the
 * board's clock as a single offset added to the host time the caller passes in. Setting the time
 * keeps the board's current date, and setting the date keeps its current time of day. Each setter
 * works out the wanted board time and stores its difference from hostMs. The report reads the same
 * sum back, so the board clock runs on as hostMs advances between calls.
 */
#include "board_clock.h"

#include <cstdio>

namespace vorn::boardsim {

namespace {

constexpr std::int64_t kDayMs = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(int y, int m, int d) {
    // The year is counted from March, so the leap day falls at the end of it; January and February
    // belong to the year before.
    y -= m <= 2;
    // Floors the division for negative years, so each 400-year era of 146097 days starts on a
    // multiple of 400.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March: March gives (153*0+2)/5 = 0, January of the shifted
    // year gives (153*10+2)/5 = 306.
    const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the epoch from 0000-03-01 to 1970-01-01; for 1970-01-01 this gives era 4, doe
    // 135080, and 4*146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil: 0 gives 1970-01-01 and -1 gives 1969-12-31.
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The three corrections remove the leap days so that the year within the 400-year era comes
    // out in the range 0..399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the year after the March-based one.
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// Reads three two-digit numbers; false unless the text is exactly six digits.
bool sixDigits(std::string_view text, int& a, int& b, int& c) {
    // Signs, spaces and shorter fields are all refused, so "12345" or "1234567" fails.
    if (text.size() != 6) return false;
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    a = (text[0] - '0') * 10 + (text[1] - '0');
    b = (text[2] - '0') * 10 + (text[3] - '0');
    c = (text[4] - '0') * 10 + (text[5] - '0');
    return true;
}

// Rounds toward minus infinity, so a board time before 1970 still finds its day start:
// floorDiv(-1, kDayMs) is -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

std::int64_t calendarMs(int year, int month, int day, int hour, int minute, int second) {
    return daysFromCivil(year, month, day) * kDayMs +
           (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * 1000;
}

// Returns false on malformed input before offsetMs is touched, so a refused command leaves the
// clock as it was.
bool setClockTime(BoardClock& clock, std::int64_t hostMs, std::string_view hhmmss) {
    int h, m, s;
    if (!sixDigits(hhmmss, h, m, s) || h > 23 || m > 59 || s > 59) return false;
    std::int64_t board = hostMs + clock.offsetMs;
    // The day start comes from board time, not host time, so the board's own date is kept.
    std::int64_t dayStart = floorDiv(board, kDayMs) * kDayMs;
    std::int64_t wanted = dayStart + (static_cast<std::int64_t>(h) * 3600 + m * 60 + s) * 1000;
    // The seconds are whole, so right after this call the board reads exactly hh:mm:ss.000.
    clock.offsetMs = wanted - hostMs;
    return true;
}

bool setClockDate(BoardClock& clock, std::int64_t hostMs, std::string_view yymmdd) {
    int y, mo, d;
    // Days are only checked against 31, so a day past the end of its month rolls into the next
    // month: "140230" becomes 2 March 2014.
    if (!sixDigits(yymmdd, y, mo, d) || mo < 1 || mo > 12 || d < 1 || d > 31) return false;
    std::int64_t board = hostMs + clock.offsetMs;
    // Keeps the board's time of day, milliseconds included, while the day changes.
    std::int64_t timeOfDay = board - floorDiv(board, kDayMs) * kDayMs;
    // The two-digit year always means 2000..2099.
    std::int64_t wanted = daysFromCivil(2000 + y, mo, d) * kDayMs + timeOfDay;
    clock.offsetMs = wanted - hostMs;
    return true;
}

std::string clockReport(const BoardClock& clock, std::int64_t hostMs, bool milliseconds) {
    std::int64_t board = hostMs + clock.offsetMs;
    std::int64_t days = floorDiv(board, kDayMs);
    // Whole seconds since the board's midnight; the milliseconds are reported apart.
    std::int64_t secs = (board - days * kDayMs) / 1000;
    int y, m, d;
    civilFromDays(days, y, m, d);
    char text[48];
    // The date prints only the last two digits of the year, matching the "yymmdd" that
    // setClockDate reads.
    std::snprintf(text, sizeof text, "ti=%02d%02d%02d dt=%02d%02d%02d", static_cast<int>(secs / 3600),
                  static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60), y % 100, m, d);
    std::string report = text;
    if (milliseconds) {
        // The remainder is 0..999 because board - days*kDayMs is never negative after floorDiv.
        std::snprintf(text, sizeof text, " ms=%03d", static_cast<int>((board - days * kDayMs) % 1000));
        report += text;
    }
    return report;
}

}  // namespace vorn::boardsim
