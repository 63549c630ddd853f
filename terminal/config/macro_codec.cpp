/*
 * Converts between a board macro's value text and the Macros page's field texts. decodeMacroValue
 * first tries an event name, then reads the start and the period with readNumber in milliseconds.
 * It stores the start in whole seconds and the period as seconds, or as negative milliseconds when
 * it is not whole. macroFormOf splits these values into calendar and period field texts by walking
 * years and months from 2000. encodeMacroForm checks each field with macroFieldNumber, rebuilds
 * the start with macroStartOf, and measures the command against the room the prefix leaves.
 */
#include "config/macro_codec.h"

#include <limits>

// The order is part of the encoding: an event macro's start is -1 minus its index here, so
// reordering would change which event a stored value means.
const std::array<const char*, 6> kMacroEvents = {"onReset", "onAlarm", "onAlarmend", "onStop", "onGo", "onDiskerror"};

namespace {

constexpr std::int64_t kDay = 86400;

// Holds within 2000 to 2099, where every year divisible by 4 is a leap year.
bool isLeap(int year) { return year % 4 == 0; }
int yearDays(int year) { return isLeap(year) ? 366 : 365; }
int monthDays(int year, int month) {
    static constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12, because it indexes kLength directly.
    return month == 2 && isLeap(year) ? 29 : kLength[month - 1];
}

// For example, 2000 gives 0 and 2001 gives 366; years before 2000 give 0.
std::int64_t daysBeforeYear(int year) {
    std::int64_t days = 0;
    for (int y = kMacroFirstYear; y < year; ++y) days += yearDays(y);
    return days;
}

// The last start the form can show: 2099-12-31 23:59:59.
const std::int64_t kLastStart = daysBeforeYear(kMacroLastYear + 1) * kDay - 1;

// Reads digits and a unit at pos; the result in milliseconds. Nothing without a leading digit or
// when the number does not fit 64 bits.
std::optional<std::int64_t> readNumber(std::string_view text, std::size_t& pos) {
    // A missing number, a sign or an empty text yields nothing.
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return std::nullopt;
    std::int64_t n = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        const int digit = text[pos++] - '0';
        // Refuses a digit only if n * 10 + digit would pass the 64-bit maximum.
        if (n > (kMax - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    // A number with no unit counts as seconds. "ms" is tested before "m", so "5ms" is 5
    // milliseconds and not 5 minutes followed by a stray 's'.
    std::int64_t unit = 1000;
    if (text.substr(pos, 2) == "ms") {
        unit = 1;
        pos += 2;
    } else if (pos < text.size() && text[pos] == 'h') {
        unit = 3'600'000;
        ++pos;
    } else if (pos < text.size() && text[pos] == 'm') {
        unit = 60'000;
        ++pos;
    } else if (pos < text.size() && text[pos] == 's') {
        ++pos;
    }
    // For example, "90m" gives 90 * 60000 = 5400000 ms.
    if (n > kMax / unit) return std::nullopt;
    return n * unit;
}

std::string number(std::int64_t n) { return std::to_string(n); }

}  // namespace

// For example, 2001-01-01 00:00:00 gives 366 * 86400 = 31622400. The hour is widened to 64 bits
// before it is multiplied.
std::int64_t macroStartOf(int year, int month, int day, int hour, int minute, int second) {
    std::int64_t days = daysBeforeYear(year);
    for (int m = 1; m < month; ++m) days += monthDays(year, m);
    days += day - 1;
    return days * kDay + static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second;
}

// Only spaces are trimmed. An empty text reads as 0 and then still has to reach min.
std::optional<std::int64_t> macroFieldNumber(std::string_view text, std::int64_t min, std::int64_t max) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
        if (n > max) return std::nullopt;  // also keeps long digit runs from overflowing
    }
    if (n < min) return std::nullopt;
    return n;
}

std::optional<MacroValue> decodeMacroValue(std::string_view text) {
    MacroValue value;
    // Both give the default value: start 0, period 0 and no command, which is kind None.
    if (text.empty() || text == "-") return value;
    for (std::size_t i = 0; i < kMacroEvents.size(); ++i) {
        const std::string_view name = kMacroEvents[i];
        // The name must be followed at once by a comma, so "onAlarmend,x" fails index 1
        // ("onAlarm", next char 'e') and matches index 2. The command after the comma may be
        // empty.
        if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == ',') {
            value.start = -1 - static_cast<std::int64_t>(i);
            value.command = std::string(text.substr(name.size() + 1));
            return value;
        }
    }
    std::size_t pos = 0;
    const auto startMs = readNumber(text, pos);
    if (!startMs || pos >= text.size() || text[pos] != ',') return std::nullopt;
    ++pos;
    const auto periodMs = readNumber(text, pos);
    if (!periodMs || pos >= text.size() || text[pos] != ',') return std::nullopt;
    ++pos;
    // The start is cut to whole seconds, so "1500ms" becomes 1.
    value.start = *startMs / 1000;
    if (value.start > kLastStart) return std::nullopt;
    // Integer division means a period passes unless it reaches 32 whole days, so "767h" passes and
    // "768h" does not.
    if (*periodMs / 1000 / kDay > kMacroMaxPeriodDays) return std::nullopt;
    // "2m" (120000 ms) is stored as 120, while "1500ms" is stored as -1500.
    value.period = *periodMs % 1000 == 0 ? *periodMs / 1000 : -*periodMs;
    // Anything past kMacroValueMax characters of command is dropped.
    value.command = std::string(text.substr(pos, kMacroValueMax));
    return value;
}

int macroKindOf(const MacroValue& value) {
    // An empty command means no macro, whatever the start and period are.
    if (value.command.empty()) return kMacroNone;
    if (value.start < 0) return kMacroOnEvent;
    if (value.start == 0) return value.period == 0 ? kMacroWithoutDate : kMacroRegular;
    return value.period == 0 ? kMacroOnce : kMacroRegularFrom;
}

MacroForm macroFormOf(const MacroValue& value) {
    MacroForm form;
    form.kind = macroKindOf(value);
    form.event = value.start < 0 ? static_cast<int>(-1 - value.start) : 0;
    // Guards against a start below -6, which would index past the event list.
    if (form.event < 0 || form.event >= static_cast<int>(kMacroEvents.size())) form.event = 0;
    form.command = value.command;

    // Event macros have negative starts, so the date fields then show 2000-01-01 00:00:00.
    const std::int64_t s = value.start > 0 ? value.start : 0;
    form.second = number(s % 60);
    form.minute = number(s / 60 % 60);
    form.hour = number(s / 3600 % 24);
    std::int64_t days = s / kDay;
    int year = kMacroFirstYear;
    while (year < kMacroLastYear && days >= yearDays(year)) days -= yearDays(year++);
    int month = 1;
    while (month < 12 && days >= monthDays(year, month)) days -= monthDays(year, month++);
    form.year = number(year);
    form.month = number(month);
    form.day = number(days + 1);

    std::int64_t seconds = value.period;
    std::int64_t ms = 0;
    // A negative period holds milliseconds: -1500 splits into 500 ms and 1 second.
    if (value.period < 0) {
        ms = -value.period % 1000;
        seconds = -value.period / 1000;
    }
    form.periodMs = number(ms);
    form.periodSeconds = number(seconds % 60);
    form.periodMinutes = number(seconds / 60 % 60);
    form.periodHours = number(seconds / 3600 % 24);
    form.periodDays = number(seconds / kDay);
    return form;
}

MacroEncoding encodeMacroForm(const MacroForm& form) {
    MacroEncoding result;
    // No macro: the value stays empty, and the whole length is left as room.
    if (form.kind == kMacroNone) {
        result.room = kMacroValueMax;
        return result;
    }
    std::string prefix;
    if (form.kind == kMacroOnEvent) {
        const int event = form.event >= 0 && form.event < static_cast<int>(kMacroEvents.size()) ? form.event : 0;
        prefix = std::string(kMacroEvents[event]) + ",";
    } else {
        struct Field {
            const std::string* text;
            int id;
            std::int64_t min, max;
            std::int64_t value = 0;
        };
        Field date[] = {{&form.year, kFieldYear, kMacroFirstYear, kMacroLastYear},
                        {&form.month, kFieldMonth, 1, 12},
                        {&form.day, kFieldDay, 1, 31},
                        {&form.hour, kFieldHour, 0, 23},
                        {&form.minute, kFieldMinute, 0, 59},
                        {&form.second, kFieldSecond, 0, 59}};
        Field period[] = {{&form.periodDays, kFieldPeriodDays, 0, kMacroMaxPeriodDays},
                          {&form.periodHours, kFieldPeriodHours, 0, 23},
                          {&form.periodMinutes, kFieldPeriodMinutes, 0, 59},
                          {&form.periodSeconds, kFieldPeriodSeconds, 0, 59},
                          {&form.periodMs, kFieldPeriodMs, 0, 999}};
        // Kind WithoutDate reads neither group, so its prefix is "0,0,".
        const bool usesDate = form.kind == kMacroOnce || form.kind == kMacroRegularFrom;
        const bool usesPeriod = form.kind == kMacroRegular || form.kind == kMacroRegularFrom;
        // Only the first bad field's id is kept, but later fields are still read.
        auto readAll = [&result](Field* fields, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) {
                const auto v = macroFieldNumber(*fields[i].text, fields[i].min, fields[i].max);
                if (!v) {
                    if (!result.badField) result.badField = fields[i].id;
                    continue;
                }
                fields[i].value = *v;
            }
        };
        std::int64_t start = 0;
        std::int64_t periodValue = 0;  // seconds, or milliseconds as a negative number
        if (usesDate) {
            readAll(date, std::size(date));
            // The start is built only when every date field is in range.
            if (!result.badField)
                start = macroStartOf(static_cast<int>(date[0].value), static_cast<int>(date[1].value),
                                     static_cast<int>(date[2].value), static_cast<int>(date[3].value),
                                     static_cast<int>(date[4].value), static_cast<int>(date[5].value));
        }
        if (usesPeriod) {
            readAll(period, std::size(period));
            const std::int64_t seconds =
                period[0].value * kDay + period[1].value * 3600 + period[2].value * 60 + period[3].value;
            // Any milliseconds turn the whole period into negative milliseconds: 1 s 500 ms
            // becomes -1500, written as "1500ms". Otherwise it stays in seconds.
            periodValue = period[4].value > 0 ? -(period[4].value + seconds * 1000) : seconds;
        }
        // A bad field returns with an empty value and a room of 0.
        if (result.badField) return result;
        // For example, Regular with a 1-minute period gives the prefix "0,60,".
        prefix = number(start) + "," + (periodValue < 0 ? number(-periodValue) + "ms" : number(periodValue)) + ",";
    }
    // With "0,60," (5 characters) the command gets 99 - 5 = 94 characters.
    result.room = prefix.size() < kMacroValueMax ? kMacroValueMax - prefix.size() : 0;
    // A command that is too long leaves the value empty, but the room is still reported for the
    // page.
    if (form.command.size() > result.room) {
        result.commandTooLong = true;
        return result;
    }
    result.value = prefix + form.command;
    return result;
}
