// A board macro's value and the Macros page's form, converted both ways without any window.
//
// A value is empty (no macro), "-" (the board's clear mark, also no macro), "<event>,<command>" or
// "<start>,<period>,<command>": start in seconds since 2000-01-01 00:00:00 (0 for none), period in
// seconds or with a unit ("ms", "h", "m", "s"; 0 for none). decodeMacroValue reads it into the
// decoded form; a value it cannot read exactly (no leading digit, a digit run that overflows, a
// missing comma, a date after 2099, a period over 31 days) is undecodable, and the page then keeps
// it untouched. macroFormOf turns a decoded value into the form's field texts; encodeMacroForm
// turns the form back into a value, refusing a field outside its list's range (named by its
// control id) or a command longer than the room the value leaves. Arithmetic is 64-bit; the
// calendar counts every fourth year as a leap year from 2000 on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kMacroValueMax = 99;
inline constexpr int kMacroFirstYear = 2000;
inline constexpr int kMacroLastYear = 2099;
inline constexpr int kMacroMaxPeriodDays = 31;

// The event names in their order (index 0 to 5).
extern const std::array<const char*, 6> kMacroEvents;

// The kinds of the radio buttons 710 to 715.
enum MacroKind { kMacroNone = 0, kMacroWithoutDate, kMacroOnce, kMacroRegular, kMacroRegularFrom, kMacroOnEvent };

struct MacroValue {
    std::int64_t start = 0;   // seconds since 2000-01-01; an event macro: -1 - event index
    std::int64_t period = 0;  // seconds (> 0), milliseconds as a negative number, or 0
    std::string command;
};

// Control ids of the form's fields.
enum MacroFieldId {
    kFieldYear = 720,
    kFieldMonth = 722,
    kFieldDay = 724,
    kFieldHour = 726,
    kFieldMinute = 728,
    kFieldSecond = 730,
    kFieldPeriodDays = 741,
    kFieldPeriodHours = 742,
    kFieldPeriodMinutes = 743,
    kFieldPeriodSeconds = 744,
    kFieldPeriodMs = 745,
};

// The form as the page shows it: kind, event index and the texts of the fields.
struct MacroForm {
    int kind = kMacroNone;
    int event = 0;
    std::string year = "2000", month = "1", day = "1", hour = "0", minute = "0", second = "0";
    std::string periodDays = "0", periodHours = "0", periodMinutes = "0", periodSeconds = "0", periodMs = "0";
    std::string command;
};

struct MacroEncoding {
    std::string value;
    int badField = 0;  // control id of a field outside its range, else 0
    bool commandTooLong = false;
    std::size_t room = 0;  // characters the command may have with this start and period
    bool ok() const { return badField == 0 && !commandTooLong; }
};

// Nothing when the value cannot be decoded exactly.
std::optional<MacroValue> decodeMacroValue(std::string_view text);
// The kind a decoded value shows.
int macroKindOf(const MacroValue& value);
MacroForm macroFormOf(const MacroValue& value);
MacroEncoding encodeMacroForm(const MacroForm& form);

// Seconds since 2000-01-01 of a date and time (year 2000 to 2099), and the date of such a count.
std::int64_t macroStartOf(int year, int month, int day, int hour, int minute, int second);
// A field's number: optional blanks, digits (empty is 0), within [min, max]; nothing otherwise.
std::optional<std::int64_t> macroFieldNumber(std::string_view text, std::int64_t min, std::int64_t max);
