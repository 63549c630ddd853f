// The macro value codec: decoding into the form, encoding the form back.
#include <gtest/gtest.h>

#include "config/macro_codec.h"

namespace {

// Decodes a value and turns it into the form the page shows; a value that fails to decode fails
// the current test and yields a default form, so the later checks still run and report the
// difference.
MacroForm formOf(std::string_view value) {
    const auto decoded = decodeMacroValue(value);
    EXPECT_TRUE(decoded) << value;
    return decoded ? macroFormOf(*decoded) : MacroForm{};
}

// Encodes a form and fails the current test when the encoder refuses it, printing the refused
// field and the too-long flag; the returned value is whatever the encoding holds, which the
// refusal tests expect to be empty.
std::string encoded(const MacroForm& form) {
    const MacroEncoding e = encodeMacroForm(form);
    EXPECT_TRUE(e.ok()) << "field " << e.badField << " too long " << e.commandTooLong;
    return e.value;
}

// Each case decodes a board value, checks its kind and every form field, then encodes the form
// again; committed differs from value where the board used a unit or a placeholder, e.g. "0,1h,x"
// shows a period of 0 1:0:0.0 and commits as "0,3600,x", and "-" commits as "".
TEST(MacroCodec, RoundTrips) {
    struct Case {
        const char* value;  // as the board holds it
        int kind;
        const char* shown;      // "event|y-m-d h:m:s|pd ph:pm:ps.ms|command" of the form
        const char* committed;  // what encoding the shown form gives
    };
    const Case cases[] = {
        {"onAlarm,ar", kMacroOnEvent, "1|2000-1-1 0:0:0|0 0:0:0.0|ar", "onAlarm,ar"},
        {"onAlarmend,x", kMacroOnEvent, "2|2000-1-1 0:0:0|0 0:0:0.0|x", "onAlarmend,x"},
        {"onDiskerror,st", kMacroOnEvent, "5|2000-1-1 0:0:0|0 0:0:0.0|st", "onDiskerror,st"},
        {"0,60,ld", kMacroRegular, "0|2000-1-1 0:0:0|0 0:1:0.0|ld", "0,60,ld"},
        {"0,1500ms,x", kMacroRegular, "0|2000-1-1 0:0:0|0 0:0:1.500|x", "0,1500ms,x"},
        {"0,1h,x", kMacroRegular, "0|2000-1-1 0:0:0|0 1:0:0.0|x", "0,3600,x"},
        {"0,2m,x", kMacroRegular, "0|2000-1-1 0:0:0|0 0:2:0.0|x", "0,120,x"},
        {"86400,0,x", kMacroOnce, "0|2000-1-2 0:0:0|0 0:0:0.0|x", "86400,0,x"},
        {"131414400,0,x", kMacroOnce, "0|2004-3-1 0:0:0|0 0:0:0.0|x", "131414400,0,x"},
        {"0,0,st", kMacroWithoutDate, "0|2000-1-1 0:0:0|0 0:0:0.0|st", "0,0,st"},
        {"", kMacroNone, "0|2000-1-1 0:0:0|0 0:0:0.0|", ""},
        {"-", kMacroNone, "0|2000-1-1 0:0:0|0 0:0:0.0|", ""},
        // 31 days and 900 ms: past 32 bits in milliseconds.
        {"0,2678400900ms,x", kMacroRegular, "0|2000-1-1 0:0:0|31 0:0:0.900|x", "0,2678400900ms,x"},
        // 2070-01-01: past 32 bits in seconds (25568 days).
        {"2209075200,0,x", kMacroOnce, "0|2070-1-1 0:0:0|0 0:0:0.0|x", "2209075200,0,x"},
        {"2209075200,3600,x;y", kMacroRegularFrom, "0|2070-1-1 0:0:0|0 1:0:0.0|x;y", "2209075200,3600,x;y"},
        // 2100 is no leap year on the board, but the form ends with 2099: its last second.
        {"3155759999,0,x", kMacroOnce, "0|2099-12-31 23:59:59|0 0:0:0.0|x", "3155759999,0,x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const MacroForm form = formOf(c.value);
        EXPECT_EQ(form.kind, c.kind);
        // The form is flattened into one string so a mismatch in any field shows in one
        // comparison; "86400,0,x" reads as 2000-1-2, one day past the 2000-1-1 of the default form
        // that "" and "-" give.
        const std::string shown = std::to_string(form.event) + "|" + form.year + "-" + form.month + "-" + form.day +
                                  " " + form.hour + ":" + form.minute + ":" + form.second + "|" + form.periodDays +
                                  " " + form.periodHours + ":" + form.periodMinutes + ":" + form.periodSeconds + "." +
                                  form.periodMs + "|" + form.command;
        EXPECT_EQ(shown, c.shown);
        // The form alone must be enough to rebuild the committed value: millisecond periods keep
        // their "ms" suffix, while whole-second periods are written as plain seconds.
        EXPECT_EQ(encoded(form), c.committed);
    }
}

// Forms filled field by field as a user would: unset day and time fields give the same value as
// the decoded 2004-3-1 0:0:0 form, a kind without a date ignores a year outside the list, and kind
// None encodes to "" whatever the other fields hold.
TEST(MacroCodec, FormsTypedByTheUser) {
    MacroForm once;
    once.kind = kMacroOnce;
    once.year = "2004";
    once.month = "3";
    once.command = "x";
    EXPECT_EQ(encoded(once), "131414400,0,x");  // 1521 days
    once.year = "2070";
    once.month = "1";
    EXPECT_EQ(encoded(once), "2209075200,0,x");

    MacroForm none = once;
    none.kind = kMacroNone;
    EXPECT_EQ(encoded(none), "");

    MacroForm plain;
    plain.kind = kMacroWithoutDate;
    plain.command = "st";
    plain.year = "1999";  // not used by this kind
    EXPECT_EQ(encoded(plain), "0,0,st");

    MacroForm event;
    event.kind = kMacroOnEvent;
    // Event 4 is written as "onGo", in the same numbering that gives onAlarm 1, onAlarmend 2 and
    // onDiskerror 5 above.
    event.event = 4;
    event.command = "ld=1";
    EXPECT_EQ(encoded(event), "onGo,ld=1");
}

// Each case sets one field of an otherwise default form and expects the encoder to name that field
// and return no value; 1999 and 2100 lie just outside the 2000..2099 years, and an empty,
// non-numeric, negative or overlong text is refused like an out-of-range one.
TEST(MacroCodec, FieldsOutsideTheirListsAreRefused) {
    struct Case {
        int kind;
        std::string MacroForm::*field;
        const char* text;
        int id;
    };
    const Case cases[] = {
        {kMacroOnce, &MacroForm::year, "1999", kFieldYear},
        {kMacroOnce, &MacroForm::year, "2100", kFieldYear},
        {kMacroOnce, &MacroForm::year, "", kFieldYear},
        {kMacroRegularFrom, &MacroForm::year, "99999999999999999999999", kFieldYear},
        {kMacroOnce, &MacroForm::month, "13", kFieldMonth},
        {kMacroOnce, &MacroForm::day, "0", kFieldDay},
        {kMacroOnce, &MacroForm::hour, "24", kFieldHour},
        {kMacroOnce, &MacroForm::second, "x", kFieldSecond},
        {kMacroRegular, &MacroForm::periodDays, "32", kFieldPeriodDays},
        {kMacroRegular, &MacroForm::periodMs, "1000", kFieldPeriodMs},
        {kMacroRegular, &MacroForm::periodMinutes, "-1", kFieldPeriodMinutes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MacroForm form;
        form.kind = c.kind;
        form.command = "x";
        // The member pointer lets one loop set a different string field per case.
        form.*c.field = c.text;
        const MacroEncoding e = encodeMacroForm(form);
        EXPECT_EQ(e.badField, c.id);
        EXPECT_TRUE(e.value.empty());
    }
}

// The command may use kMacroValueMax less its prefix: "0,5," takes 4 characters, so kMacroValueMax
// - 4 characters are accepted, and one more makes the encoder set commandTooLong with room equal
// to that same kMacroValueMax - 4.
TEST(MacroCodec, CommandLongerThanTheRoomIsRefused) {
    MacroForm form;
    form.kind = kMacroRegular;
    form.periodSeconds = "5";
    const std::string prefix = "0,5,";
    form.command = std::string(kMacroValueMax - prefix.size(), 'c');
    EXPECT_EQ(encoded(form), prefix + form.command);
    form.command += 'c';  // one more: the value would be cut, so it is refused whole
    const MacroEncoding e = encodeMacroForm(form);
    EXPECT_TRUE(e.commandTooLong);
    EXPECT_EQ(e.room, kMacroValueMax - prefix.size());
    EXPECT_TRUE(e.value.empty());
}

// The decoder must reject unknown event names, negative or non-numeric times, missing or misplaced
// separators, numbers or products past 64 bits, dates from 2100 on, and a 32-day period, one more
// than the form offers.
TEST(MacroCodec, UndecodableValuesAreRecognised) {
    for (const char* value : {"onTimer,x", "-5,0,x", "x", "onAlarm", "5", "5,", "5,60", "5;0,x", "1,2;x",
                              "99999999999999999999999,0,x", "0,99999999999999999999ms,x", "9223372036854775807h,0,x",
                              "3155760000,0,x",       // 2100-01-01: past the form's years
                              "999999999999999,0,x",  // would run the year loop for ages
                              "0,2764800,x"})         // 32 days
        EXPECT_FALSE(decodeMacroValue(value)) << value;
}

}  // namespace
