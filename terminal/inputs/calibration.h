// The calibration calculator's arithmetic, without any widget: turning raw values into real values
// under a channel's operation (with the model S thermocouple and resistance-thermometer tables),
// finding the operation from two calibration points per model, converting alarm limits from real to
// raw, the temperature proposals of an input type, and the raw-to-value table export.
//
// The channel page reads its boxes into these functions and shows what they return; every failure
// comes back as a catalogue key so the page can say what went wrong.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inputs/channel_operation.h"

// --- temperature tables (model S, modes k and p) ---

// Thermocouple table: sub-type 1 uses table B, any other table A. Degrees Celsius times 100.
double thermocoupleValue(double raw, int subType);
// Resistance thermometer: tenths of a degree.
int resistanceThermometerValue(double raw);

struct TemperatureTableInfo {
    int firstRaw;
    int count;
    float first;
    float last;
    float beyond;
};
TemperatureTableInfo thermocoupleTableInfo(int subType);

// --- conversion ---

// What the calculator knows about the channel besides its operation.
struct CalibrationContext {
    char model = 'S';  // 'E', 'F', 'S' or '2'
    char mode = 'a';   // first character of the input type's mode code
    int subType = 0;   // the number after the mode letter (thermocouple sub-type)
};

// The real-value text of a raw value (alarm rows skip the temperature tables).
std::string formatCalculated(const CalibrationContext& c, const ChannelOperation& op, double raw,
                             bool alarmRow = false);

// A typed number: the leading decimal number of the text, refused when absent, not finite or
// beyond +-1e12 (the calculator converts such values to integers).
std::optional<double> typedNumber(std::string_view text);

// --- calibration points ---

struct CalibrationPoints {
    double r1 = 0, r2 = 0;    // raw values
    double v1 = 0, v2 = 0;    // real values as typed
    int decimals = 0;         // decimals of the real values, capped to the model's most
    double v1s = 0, v2s = 0;  // real values times 10^decimals
    // The fewest decimals the found operation may have (models S and F; the page passes the
    // decimals it showed before, so Calculate never rounds a shown value to fewer digits). The
    // integer search of models E and 2 is exact and ignores it.
    int leastDecimals = 0;
};

// Reads the four boxes; nothing when any of them does not hold a usable number. The decimals are
// capped to the model's most before the values are scaled, so the operation stays consistent.
std::optional<CalibrationPoints> readCalibrationPoints(char model, std::string_view raw1, std::string_view real1,
                                                       std::string_view raw2, std::string_view real2);

struct SolveResult {
    bool changed = false;            // the operation was replaced (or cleared)
    std::string failureKey;          // catalogue key of the failure message; empty on success
    std::vector<std::string> trace;  // verbose lines
};

// "Calculate": finds the operation through the two points. A failed search names its failure; the
// model F search keeps the previous operation when the offset cannot fit, the integer search of
// models E and 2 clears it.
SolveResult solveExpression(const CalibrationContext& c, const CalibrationPoints& p, ChannelOperation& op);

// The raw value of a real alarm limit; nothing when the result is not a finite 32-bit number.
std::optional<int> alarmRealToRaw(const ChannelOperation& op, double real);
// The same rounded to the nearest raw value: after Calculate a limit keeps the real value it showed.
std::optional<int> alarmRawNearest(const ChannelOperation& op, double real);

// --- temperature proposals ---

inline constexpr int kProposalEntriesMax = 2000;

struct TemperatureProposal {
    double firstTemperature = 0;
    double firstRaw = 0;
    double temperatureStep = 0;
    double rawStep = 0;
    int temperatureDecimals = 0;
    std::string unit;  // at most 9 characters, shown as plain text
};

// "first temperature, first raw, temperature step, raw step, unit"; nothing when the text has not
// the five fields or the raw step is not a positive number.
std::optional<TemperatureProposal> parseTemperatureProposal(std::string_view text);
// The list entries: " " then one entry per step while the raw value stays within the model's full
// scale (at most kProposalEntriesMax).
std::vector<std::string> proposalEntries(const TemperatureProposal& p, char model);
// The raw text entry i (from 1) writes into its point's raw box.
std::string proposalRawText(const TemperatureProposal& p, int entry);

// --- table export ---

// The whole raw-to-value table: header, blank line, one line per raw value of the model.
std::string calibrationTableText(const CalibrationContext& c, const ChannelOperation& op, std::string_view header);
// The path the table is written to: as chosen, with ".txt" added when the file name has no '.'.
std::string calibrationTablePath(std::string_view chosen);
// Writes the table through the atomic writer; false when the file could not be written.
bool exportCalibrationTable(const std::string& path, const CalibrationContext& c, const ChannelOperation& op,
                            std::string_view header);
