#include "stampparser.h"

#include <cstdint>
#include <cstring>

namespace vorn::viewer {
namespace {

constexpr std::string_view kSlashTemplate = "../../.... ..:..:..:...";
constexpr std::string_view kYearTemplate = "....:..:.. ..:..:..:...";
constexpr std::size_t kTimeStart = 11;  // where the time of day begins in the templates

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool endsStamp(char c) { return c == '\t' || c == ' ' || c == ',' || c == ';' || c == '/'; }
inline bool isGap(char c) { return endsStamp(c) || c == '.' || c == ':'; }

char at(std::string_view s, std::size_t i) { return i < s.size() ? s[i] : '\0'; }

int digits(std::string_view s, std::size_t pos, int count) {
    int v = 0;
    for (int i = 0; i < count; ++i) v = v * 10 + (s[pos + i] - '0');
    return v;
}

// Leading number as atoi reads it (spaces, sign, digits); 0 when none.
int leadingInt(std::string_view s, std::size_t pos) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
    bool neg = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) neg = s[pos++] == '-';
    long v = 0;
    while (pos < s.size() && isDigit(s[pos]) && v < 100000000) v = v * 10 + (s[pos++] - '0');
    return int(neg ? -v : v);
}

// Walks template and line together from template position `from`; returns the template position
// where the walk ended, or 0 when the line was rejected on the way.
std::size_t walkTemplate(std::string_view tmpl, std::size_t from, std::string_view line) {
    std::size_t i = from;
    for (; i < tmpl.size(); ++i) {
        char c = at(line, i - from);
        char t = tmpl[i];
        if (t == '.') {
            if (!isDigit(c)) return i;
        } else if (t == ' ') {
            if (!isGap(c)) return 0;
        } else if (c != t) {
            return i;
        }
    }
    return i;
}

// Ten characters alike, compared as eight and two.
bool sameTen(const char* a, const char* b) {
    std::uint64_t x = 0, y = 0;
    std::uint16_t u = 0, v = 0;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    std::memcpy(&u, a + 8, 2);
    std::memcpy(&v, b + 8, 2);
    return x == y && u == v;
}

bool digitAt(const char* p, int i) { return unsigned(p[i] - '0') < 10u; }

// The usual stamps, "yyyy:mm:dd hh:mm:ss" (or slashed, or the time alone) with or without
// ":mmm", checked position by position without the template walk: the template position where
// walkTemplate would end (19 or 23), or 0 when the line needs the walk. dateChecked: the first
// ten characters are known to match (the date of a stamp read before).
std::size_t quickStampEnd(int form, std::string_view line, bool dateChecked) {
    const std::size_t from = form == 3 ? kTimeStart : 0;
    if (line.size() < 20 - from) return 0;
    const char* p = line.data();
    bool ok = true;
    if (dateChecked) {
        ok = isGap(p[10]);
    } else if (form == 1) {
        ok = digitAt(p, 0) & digitAt(p, 1) & (p[2] == '/') & digitAt(p, 3) & digitAt(p, 4) & (p[5] == '/') &
             digitAt(p, 6) & digitAt(p, 7) & digitAt(p, 8) & digitAt(p, 9) & isGap(p[10]);
    } else if (form == 2) {
        ok = digitAt(p, 0) & digitAt(p, 1) & digitAt(p, 2) & digitAt(p, 3) & (p[4] == ':') & digitAt(p, 5) &
             digitAt(p, 6) & (p[7] == ':') & digitAt(p, 8) & digitAt(p, 9) & isGap(p[10]);
    }
    p += kTimeStart - from;
    ok = ok & digitAt(p, 0) & digitAt(p, 1) & (p[2] == ':') & digitAt(p, 3) & digitAt(p, 4) & (p[5] == ':') &
         digitAt(p, 6) & digitAt(p, 7);
    if (!ok) return 0;
    if (p[8] != ':') return 19;
    if (line.size() < 23 - from) return 0;
    return digitAt(p, 9) && digitAt(p, 10) && digitAt(p, 11) ? 23 : 0;
}

void countSlashedDate(DateOrderCounters& c, int a, int b) {
    if (a > 12) c.firstIsMonth = -1000;
    else
        ++c.firstIsMonth;
    if (b > 12) c.secondIsMonth = -1000;
    else
        ++c.secondIsMonth;
    if (a == c.prevFirst && b > c.prevSecond) ++c.firstIsMonth;
    if (b == c.prevSecond && a > c.prevFirst) ++c.secondIsMonth;
    c.prevFirst = a;
    c.prevSecond = b;
}

// Sixteen characters alike, compared as two times eight.
bool sameSixteen(const char* a, const char* b) {
    std::uint64_t x = 0, y = 0, u = 0, v = 0;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    std::memcpy(&u, a + 8, 8);
    std::memcpy(&v, b + 8, 8);
    return ((x ^ y) | (u ^ v)) == 0;
}

// A stamp of the minute kept in the memo (its first 16 characters checked then): reads the
// seconds, the milliseconds and the separator; false when the line needs the full reading.
bool readInKnownMinute(StampReader& reader, std::string_view line, TimeStamp& time, std::size_t& rest) {
    const DateMemo& memo = reader.date;
    if (memo.minuteForm == 0 || line.size() < 20 || memo.minuteOrder != reader.dateOrder ||
        !sameSixteen(memo.minuteText, line.data()))
        return false;
    const char* p = line.data();
    if (!(p[16] == ':' && digitAt(p, 17) && digitAt(p, 18))) return false;
    std::size_t end = 19;
    int millisecond = 0;
    if (p[19] == ':') {
        if (line.size() < 24 || !(digitAt(p, 20) && digitAt(p, 21) && digitAt(p, 22))) return false;
        end = 23;
        millisecond = (p[20] - '0') * 100 + (p[21] - '0') * 10 + (p[22] - '0');
    }
    const char sep = p[end];
    if (!endsStamp(sep)) return false;
    if (memo.minuteForm == 1) countSlashedDate(reader.counters, memo.first, memo.second);
    else
        ++reader.counters.yearFirst;
    reader.separator = sep;
    time = memo.minuteStart + ((p[17] - '0') * 10 + (p[18] - '0')) * 1000 + millisecond;
    rest = end;
    return true;
}

}  // namespace

void clearDateCounters(DateOrderCounters& c) { c.yearFirst = c.secondIsMonth = c.firstIsMonth = 0; }

int decideDateOrder(const DateOrderCounters& c) {
    if (c.firstIsMonth > c.secondIsMonth && c.firstIsMonth > c.yearFirst) return OrderMonthFirst;
    if (c.secondIsMonth > c.yearFirst) return OrderDayFirst;
    return OrderYearFirst;
}

bool parseTimeStamp(StampReader& reader, std::string_view line, TimeStamp& time, std::size_t& rest) {
    if (readInKnownMinute(reader, line, time, rest)) return true;
    DateParts p;
    std::size_t from = kTimeStart;  // form 3: the line starts with the time of day
    std::string_view tmpl = kSlashTemplate;
    int form = 3;
    if (at(line, 2) == '/') {
        form = 1;
        from = 0;
        countSlashedDate(reader.counters, leadingInt(line, 0), leadingInt(line, 3));
    } else if (at(line, 4) == ':') {
        form = 2;
        from = 0;
        tmpl = kYearTemplate;
        ++reader.counters.yearFirst;
    }
    // The date of the stamp before, when this line repeats it (it matched the template then).
    DateMemo& memo = reader.date;
    const bool sameDate = form != 3 && line.size() >= 10 && memo.form == form && memo.order == reader.dateOrder &&
                          sameTen(memo.text, line.data());
    std::size_t end = quickStampEnd(form, line, sameDate);
    if (end == 0) end = walkTemplate(tmpl, from, line);
    if (end != 16 && end != 19 && end != 23) return false;
    std::size_t endIndex = end - from;
    char sep = at(line, endIndex);
    if (!endsStamp(sep)) return false;

    // The date's first millisecond; the lines of one day repeat their date and read it once.
    TimeStamp dayStart = 0;
    if (form != 3) {
        if (sameDate) {
            dayStart = memo.dayStart;
        } else {
            if (form == 1) {
                int a = digits(line, 0, 2), b = digits(line, 3, 2);
                p.year = digits(line, 6, 4) - 2000;
                p.month = reader.dateOrder == OrderMonthFirst ? a : b;
                p.day = reader.dateOrder == OrderMonthFirst ? b : a;
            } else {
                p.year = digits(line, 0, 4) - 2000;
                p.month = digits(line, 5, 2);
                p.day = digits(line, 8, 2);
            }
            // Dates before 2000 or outside the calendar are refused, never wrapped.
            if (p.year < 0 || p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31) return false;
            dayStart = toTimeStamp(p);
            std::memcpy(memo.text, line.data(), 10);
            memo.form = form;
            memo.order = reader.dateOrder;
            memo.dayStart = dayStart;
        }
    }
    std::size_t t0 = kTimeStart - from;
    const int hour = digits(line, t0, 2), minute = digits(line, t0 + 3, 2);
    const int second = end >= 19 ? digits(line, t0 + 6, 2) : 0;
    const int millisecond = end == 23 ? digits(line, t0 + 9, 3) : 0;

    reader.separator = sep;
    const TimeStamp minuteStart = dayStart + (std::int64_t(hour) * 3600 + std::int64_t(minute) * 60) * 1000;
    time = minuteStart + second * 1000 + millisecond;
    rest = endIndex;
    if (form != 3 && end >= 19) {
        std::memcpy(memo.minuteText, line.data(), 16);
        memo.minuteForm = form;
        memo.minuteOrder = reader.dateOrder;
        memo.first = digits(line, 0, 2);
        memo.second = digits(line, 3, 2);
        memo.minuteStart = minuteStart;
    }
    return true;
}

bool parseStampedLine(StampReader& reader, std::string_view line, TimeStamp& time, std::size_t& rest) {
    rest = 0;
    if (parseTimeStamp(reader, line, time, rest)) return true;
    if (time != 0 && line.size() >= 5 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) && line[3] == ':' &&
        (line[4] == '\t' || line[4] == reader.separator)) {
        time = (time / 1000) * 1000 + digits(line, 0, 3);
        rest = 0;
        return true;
    }
    return false;
}

bool parseStampedLineAnyOrder(StampReader& reader, std::string_view line, TimeStamp& time, std::size_t& rest) {
    if (parseStampedLine(reader, line, time, rest)) return true;
    if (at(line, 2) != '/') return false;
    // A copy tries the other order, so the counters see the line once.
    StampReader other = reader;
    other.dateOrder = reader.dateOrder == OrderMonthFirst ? OrderDayFirst : OrderMonthFirst;
    TimeStamp t = time;
    if (!parseStampedLine(other, line, t, rest)) return false;
    reader.separator = other.separator;
    time = t;
    return true;
}

}  // namespace vorn::viewer
