// Window helpers without a window.
#include "window_helpers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

// The function skips n separators with find_first_of, so any character of separators ends a field
// and adjacent separators give an empty field: field 1 of ",,x" is "". A negative n gives nothing.
// Example: field 2 of "Year,Mon,Day" starts after the second comma and gives "Day".
std::optional<std::string> textField(std::string_view text, int n, std::string_view separators) {
    if (n < 0) return std::nullopt;
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t sep = text.find_first_of(separators, start);
        if (sep == std::string_view::npos) return std::nullopt;
        start = sep + 1;
    }
    std::string_view field = text.substr(start);
    field = field.substr(0, field.find_first_of(separators));
    return std::string(field.substr(0, 99));
}

// textField is called with indexes 0, 1, 2 and so on until it returns nothing, and each call
// rescans from the start. Empty text yields one empty field.
std::vector<std::string> listFields(std::string_view text) {
    std::vector<std::string> fields;
    for (int i = 0;; ++i) {
        auto f = textField(text, i, ",");
        if (!f) break;
        fields.push_back(*f);
    }
    return fields;
}

// "%f" always prints six decimals. For 12.5, "12.500000" loses its zeros and becomes "12.5". For
// 100.0, "100.000000" becomes "100." and then "100". The '.' check keeps the zeros of a text with
// no decimal point.
std::string popupValueText(double value) {
    if (!std::isfinite(value)) return {};  // a gap in a history: nothing to show
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    std::string s = buffer;
    // "%f" may give a ',' under some C locales; the program keeps the "C" locale for numbers.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

std::string controlFailureLine(int id, std::string_view kind, std::string_view text, unsigned long style, int x, int y,
                               int width, int height) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "control id=%d <%.*s> <%.*s> %lx, xy=%d/%d %d/%d", id,
                  static_cast<int>(std::min<std::size_t>(kind.size(), 100)), kind.data(),
                  static_cast<int>(std::min<std::size_t>(text.size(), 100)), text.data(), style, x, y, width, height);
    return buffer;
}

// Integer arithmetic truncates: 14 at 600 dpi gives 8400 / 100 = 84.
int printerFontPixelHeight(int fontSize, int printerDpi) { return fontSize * printerDpi / 100; }

void Stopwatch::click() { state = state == Stopped ? StartRequested : StopRequested; }

// A request takes effect only at the next tick. A stop records the elapsed time into shown.
void Stopwatch::tick(std::int64_t now) {
    if (state == StopRequested) {
        shown = now - start;
        state = Stopped;
    } else if (state == StartRequested) {
        start = now;
        state = Running;
    }
}

std::int64_t Stopwatch::value(std::int64_t now) const { return state == Running ? now - start : shown; }

// Below 10000 tenths (1000 s) one decimal is shown: 25 gives "2.5". From 10000 on, whole seconds
// only: 12345 gives "1234".
std::string Stopwatch::text(std::int64_t now) const {
    const std::int64_t v = value(now);
    char buffer[48];
    if (v < 10000)
        std::snprintf(buffer, sizeof buffer, "%lld.%lld", static_cast<long long>(v / 10),
                      static_cast<long long>(v % 10));
    else
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(v / 10));
    return buffer;
}

std::int64_t monotonicTenths() {
    using namespace std::chrono;
    // Milliseconds of the steady clock divided by 100, truncated.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 100;
}
