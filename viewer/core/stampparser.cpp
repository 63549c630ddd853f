#include "stampparser.h"

namespace vorn::viewer {
namespace {

constexpr std::string_view kSlashTemplate = "../../.... ..:..:..:...";
constexpr std::string_view kYearTemplate = "....:..:.. ..:..:..:...";
constexpr std::size_t kTimeStart = 11;  // where the time of day begins in the templates

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool endsStamp(char c) { return c == '\t' || c == ' ' || c == ',' || c == ';' || c == '/'; }
bool isGap(char c) { return endsStamp(c) || c == '.' || c == ':'; }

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

void countSlashedDate(DateOrderCounters& c, int a, int b) {
    if (a > 12) c.firstIsMonth = -1000;
    else ++c.firstIsMonth;
    if (b > 12) c.secondIsMonth = -1000;
    else ++c.secondIsMonth;
    if (a == c.prevFirst && b > c.prevSecond) ++c.firstIsMonth;
    if (b == c.prevSecond && a > c.prevFirst) ++c.secondIsMonth;
    c.prevFirst = a;
    c.prevSecond = b;
}

}  // namespace

void clearDateCounters(DateOrderCounters& c) { c.yearFirst = c.secondIsMonth = c.firstIsMonth = 0; }

int decideDateOrder(const DateOrderCounters& c) {
    if (c.firstIsMonth > c.secondIsMonth && c.firstIsMonth > c.yearFirst) return OrderMonthFirst;
    if (c.secondIsMonth > c.yearFirst) return OrderDayFirst;
    return OrderYearFirst;
}

bool parseTimeStamp(StampReader& reader, std::string_view line, TimeStamp& time, std::size_t& rest) {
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
    std::size_t end = walkTemplate(tmpl, from, line);
    if (end != 16 && end != 19 && end != 23) return false;
    std::size_t endIndex = end - from;
    char sep = at(line, endIndex);
    if (!endsStamp(sep)) return false;

    if (form == 1) {
        int a = digits(line, 0, 2), b = digits(line, 3, 2);
        p.year = digits(line, 6, 4) - 2000;
        p.month = reader.dateOrder == OrderMonthFirst ? a : b;
        p.day = reader.dateOrder == OrderMonthFirst ? b : a;
    } else if (form == 2) {
        p.year = digits(line, 0, 4) - 2000;
        p.month = digits(line, 5, 2);
        p.day = digits(line, 8, 2);
    }
    if (form != 3) {
        // Dates before 2000 or outside the calendar are refused, never wrapped.
        if (p.year < 0 || p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31) return false;
    }
    std::size_t t0 = kTimeStart - from;
    p.hour = digits(line, t0, 2);
    p.minute = digits(line, t0 + 3, 2);
    if (end >= 19) p.second = digits(line, t0 + 6, 2);
    if (end == 23) p.millisecond = digits(line, t0 + 9, 3);

    reader.separator = sep;
    time = toTimeStamp(p);
    rest = endIndex;
    return true;
}

bool parseStampedLine(StampReader& reader, std::string_view line, TimeStamp& time, std::size_t& rest) {
    rest = 0;
    if (parseTimeStamp(reader, line, time, rest)) return true;
    if (time != 0 && line.size() >= 5 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) &&
        line[3] == ':' && (line[4] == '\t' || line[4] == reader.separator)) {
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
