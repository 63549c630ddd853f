// Small helpers of the window code that need no window: fields of comma-separated catalogue texts,
// the value pop-up's number text, the line that reports a control that could not be created, the
// main window's layout arithmetic and the stopwatch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The n-th field (from 0) of text, fields separated by any of separators; at most 99 characters.
// Nothing when text has fewer than n + 1 fields.
std::optional<std::string> textField(std::string_view text, int n, std::string_view separators);
// Every field of a comma-separated text (the entries of a list box).
std::vector<std::string> listFields(std::string_view text);

// A value as the pop-up shows it: "%f" without trailing zeros and without a trailing '.'; empty
// (no pop-up) for a value that is not a number, such as a gap in a history.
std::string popupValueText(double value);

// "control id=%d <%s> <%s> %lx, xy=%d/%d %d/%d".
std::string controlFailureLine(int id, std::string_view kind, std::string_view text, unsigned long style, int x, int y,
                               int width, int height);

// The pixel height of the printer font: fontvarsize scaled by the printer's pixels per inch / 100.
int printerFontPixelHeight(int fontSize, int printerDpi);

// The stopwatch of the status line, on a monotonic clock in tenths of a second.
struct Stopwatch {
    enum State { Stopped = 0, Running = 1, StartRequested = 2, StopRequested = 3 };
    State state = Stopped;
    std::int64_t start = 0;  // tenths
    std::int64_t shown = 0;  // tenths

    void click();                       // stopped -> start requested, otherwise -> stop requested
    void tick(std::int64_t nowTenths);  // applies a request
    std::int64_t value(std::int64_t nowTenths) const;
    std::string text(std::int64_t nowTenths) const;  // "%d.%d" below 1000 s, else "%d"
};
std::int64_t monotonicTenths();
