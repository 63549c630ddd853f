// Calibration arithmetic: temperature tables, conversion, point solving, proposals, table export.
#include "inputs/calibration.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/atomic_file.h"

namespace {

// Type K like thermocouple, raw from -36864 in steps of 4096.
constexpr float kThermoA[95] = {
    -199.999f, -166.331f, -139.031f, -111.730f, -89.761f,  -71.809f,  -53.857f,  -35.904f,  -17.952f,  0.000f,
    15.577f,   31.153f,   46.730f,   62.307f,   77.883f,   93.460f,   109.157f,  124.942f,  140.727f,  156.512f,
    172.297f,  188.081f,  203.839f,  219.511f,  235.183f,  250.856f,  266.528f,  282.200f,  297.873f,  313.167f,
    328.401f,  343.636f,  358.870f,  374.105f,  389.339f,  404.510f,  419.533f,  434.556f,  449.579f,  464.601f,
    479.624f,  494.647f,  509.638f,  524.612f,  539.585f,  554.559f,  569.532f,  584.506f,  599.479f,  614.579f,
    629.684f,  644.789f,  659.893f,  674.998f,  690.103f,  705.305f,  720.694f,  736.083f,  751.472f,  766.861f,
    782.249f,  797.638f,  813.333f,  829.082f,  844.832f,  860.582f,  876.331f,  892.081f,  908.031f,  924.184f,
    940.336f,  956.488f,  972.641f,  988.793f,  1005.083f, 1021.686f, 1038.288f, 1054.890f, 1071.492f, 1088.094f,
    1104.853f, 1122.009f, 1139.164f, 1156.320f, 1173.476f, 1190.631f, 1208.108f, 1225.969f, 1243.831f, 1261.693f,
    1279.555f, 1297.416f, 1315.869f, 1334.422f, 1352.744f,
};

// Type J like thermocouple, raw from -49152 in steps of 4096.
constexpr float kThermoB[119] = {
    -199.999f, -173.234f, -153.645f, -134.055f, -114.466f, -96.399f,  -82.627f,  -68.856f,  -55.085f,  -41.314f,
    -27.542f,  -13.771f,  0.000f,    12.109f,   24.218f,   36.327f,   48.436f,   60.545f,   72.654f,   84.763f,
    96.872f,   108.588f,  120.167f,  131.746f,  143.326f,  154.905f,  166.484f,  178.064f,  189.643f,  201.214f,
    212.714f,  224.214f,  235.714f,  247.214f,  258.714f,  270.214f,  281.714f,  293.214f,  304.737f,  316.293f,
    327.850f,  339.406f,  350.962f,  362.518f,  374.075f,  385.631f,  397.187f,  408.706f,  420.212f,  431.718f,
    443.224f,  454.731f,  466.237f,  477.743f,  489.249f,  500.734f,  511.910f,  523.085f,  534.261f,  545.437f,
    556.612f,  567.788f,  578.964f,  590.139f,  601.245f,  611.826f,  622.407f,  632.987f,  643.568f,  654.149f,
    664.730f,  675.311f,  685.891f,  696.472f,  706.685f,  716.713f,  726.742f,  736.771f,  746.799f,  756.828f,
    766.857f,  776.885f,  786.914f,  796.942f,  806.948f,  816.944f,  826.939f,  836.935f,  846.931f,  856.926f,
    866.922f,  876.918f,  886.913f,  896.909f,  907.253f,  917.754f,  928.255f,  938.755f,  949.256f,  959.757f,
    970.257f,  980.758f,  991.259f,  1001.831f, 1012.758f, 1023.684f, 1034.611f, 1045.538f, 1056.465f, 1067.392f,
    1078.319f, 1089.246f, 1100.175f, 1111.250f, 1122.325f, 1133.400f, 1144.474f, 1155.549f, 1166.536f,
};

// Pt100 like resistance thermometer, tenths of a degree, raw in steps of 122880 from 0.
constexpr int kResistance[64] = {
    -2442, -2327, -2210, -2092, -1973, -1852, -1731, -1608, -1484, -1359, -1234, -1107, -980, -852, -723, -594,
    -464,  -333,  -202,  -70,   62,    195,   328,   462,   597,   732,   867,   1003,  1140, 1277, 1415, 1553,
    1692,  1832,  1972,  2113,  2254,  2396,  2539,  2682,  2826,  2971,  3116,  3262,  3409, 3556, 3705, 3854,
    4003,  4154,  4305,  4457,  4610,  4763,  4918,  5073,  5229,  5386,  5544,  5702,  5862, 6022, 6184, 6346,
};

// typedNumber refuses any value whose magnitude exceeds this, so the scaling and integer
// conversions further down always start from a bounded number.
constexpr double kTypedMax = 1e12;

// Model letters match exactly, so any other letter, lowercase included, takes the third branch of
// each function below (raw * 2.5 millivolts, the integer operation, solveModelE).
bool isModelS(char m) { return m == 'S'; }
bool isModelF(char m) { return m == 'F'; }

double pow10(int d) { return std::pow(10.0, d); }

// snprintf cuts the text at 63 characters instead of writing past the buffer.
std::string printf1(const char* format, double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, x);
    return buffer;
}

}  // namespace

// --- model constants ---

int mostDecimals(char model) { return maxExpressionDecimals(model); }

// Worked numbers: model S raw 7864320 gives 1225 mV, model F raw 65536 gives 2500 mV, and any
// other model raw 1023 gives 2557.5 mV.
double millivoltsOf(char model, double raw) {
    if (isModelS(model)) return raw * 1225.0 / 7864320.0;
    if (isModelF(model)) return raw * 2500.0 / 65536.0;
    return raw * 2.5;
}

// Two decimals for S and F, one for the rest, e.g. model F raw 32768 gives "1250.00mV".
std::string millivoltText(char model, double raw) {
    return printf1(isModelS(model) || isModelF(model) ? "%.2fmV" : "%.1fmV", millivoltsOf(model, raw));
}

// --- temperature tables ---

TemperatureTableInfo thermocoupleTableInfo(int subType) {
    // Only subType 1 selects table B (119 entries from -49152); every other value falls back to
    // table A. The last field is the value returned past the table's end.
    if (subType == 1) return {-49152, 119, kThermoB[0], kThermoB[118], 1199.999f};
    return {-36864, 95, kThermoA[0], kThermoA[94], 1999.999f};
}

// position is the raw value's index in 4096-raw steps. Table A, raw 2048: position 9.5, i 9,
// distance 2048, value 0 + 2048 * 15.577 / 4096 = 7.7885, returned as 778.85.
double thermocoupleValue(double raw, int subType) {
    const float* table = subType == 1 ? kThermoB : kThermoA;
    const TemperatureTableInfo info = thermocoupleTableInfo(subType);
    const double position = (raw - info.firstRaw) / 4096.0;
    double value;
    // NaN fails every comparison, so negating "position < count" sends NaN to the beyond value
    // together with raws past the table.
    if (!(position < info.count)) {  // beyond the table (NaN too)
        value = info.beyond;
    } else {
        const long i = static_cast<long>(position);
        // The cast truncates toward zero, so raws below the table and the whole first step give
        // table[0] with no interpolation.
        if (i < 1) {
            value = table[0];
        } else if (i <= info.count - 2) {
            // trunc drops any fractional raw before the interpolation.
            const double distance = std::trunc(raw - (info.firstRaw + 4096.0 * i));
            value = table[i] + distance * (table[i + 1] - table[i]) * (1.0 / 4096.0);
        } else {
            value = info.beyond;
        }
    }
    return value * 100.0;
}

// Non-positive and NaN raws give the first entry, and raws from 63 steps up give the last. The
// added 61440 is half a step, so the integer division rounds. Example: raw 61440 gives i 0, (115 *
// 61440 + 61440) / 122880 = 58, and -2442 + 58 = -2384.
int resistanceThermometerValue(double raw) {
    if (!(raw > 0)) return kResistance[0];
    if (raw >= 63.0 * 122880.0) return kResistance[63];
    const long long i = static_cast<long long>(raw * (1.0 / 122880.0));
    // Catches a product that rounds up to 63 although raw lies just below 63 * 122880, which would
    // otherwise read kResistance[64].
    if (i >= 63) return kResistance[63];
    const long long distance = static_cast<long long>(raw - 122880.0 * i);
    return static_cast<int>(kResistance[i] + ((kResistance[i + 1] - kResistance[i]) * distance + 61440) / 122880);
}

// --- conversion ---

std::string formatCalculated(const CalibrationContext& c, const ChannelOperation& op, double raw, bool alarmRow) {
    // Only model S converts through a temperature table, and only for rows that are not alarm
    // rows; mode 'k' uses the subtype's thermocouple table, mode 'p' the resistance table.
    double x = raw;
    if (isModelS(c.model) && !alarmRow) {
        if (c.mode == 'k') x = thermocoupleValue(x, c.subType);
        else if (c.mode == 'p')
            x = resistanceThermometerValue(x);
    }
    // A zero multiplier counts as 1. S adds the float offset, F the integer offset; other models
    // apply the operation only when multiplierInt is not zero, otherwise the raw value stays as it
    // is.
    if (isModelS(c.model)) {
        x = x * (op.multiplier == 0 ? 1.0 : op.multiplier) + op.offset;
    } else if (isModelF(c.model)) {
        x = x * (op.multiplier == 0 ? 1.0 : op.multiplier) + op.offsetInt;
    } else if (op.multiplierInt != 0) {
        x = static_cast<double>(op.multiplierInt) * x + op.offsetInt;
    }
    std::string sign;
    if (x < 0) {
        sign = "-";
        x = -x;
    }
    // Decimals 1 to 7 move the decimal point, e.g. x 10000 with d 3 prints "10.000"; 0 or more
    // than 7 print the rounded whole number.
    const int d = op.decimals;
    if (d >= 1 && d <= 7) {
        // Eight bytes hold the longest format, "%.7f".
        char format[8];
        std::snprintf(format, sizeof format, "%%.%df", d);
        return sign + printf1(format, x * pow10(-d));
    }
    return sign + printf1("%1.0f", x);
}

// At most the first 200 characters are read, and only spaces are skipped. Text after the number is
// ignored: "12abc" gives 12.
std::optional<double> typedNumber(std::string_view text) {
    std::string s(text.substr(0, 200));
    const char* begin = s.c_str();
    while (*begin == ' ') ++begin;
    // Only plain decimal numbers: no "inf", "nan" or hexadecimal forms.
    const char* p = begin;
    // A digit, or a dot followed by a digit, must come after an optional sign, so "", ".", "inf"
    // and "nan" give no number.
    if (*p == '+' || *p == '-') ++p;
    if (!(std::isdigit(static_cast<unsigned char>(*p)) ||
          (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))))
        return std::nullopt;
    // A "0x" prefix gives 0 here, so strtod never reads a hexadecimal form: "0x10" gives 0.0.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return 0.0;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // Rejects overflow to infinity and magnitudes over kTypedMax, e.g. "1e13".
    if (end == begin || !std::isfinite(v) || std::fabs(v) > kTypedMax) return std::nullopt;
    return v;
}

// --- calibration points ---

namespace {

// Counts the digits right after the first dot: "10.500" gives 3, "10." and "10" give 0, and "1e-3"
// gives 0.
int decimalsTyped(std::string_view text) {
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) return 0;
    int n = 0;
    for (std::size_t i = dot + 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++n;
    return n;
}

}  // namespace

// Any field that is not a number gives no points. The decimals are the larger typed count, capped
// by the model, and v1s and v2s are the real values scaled by them: "1.50" and "10" give decimals
// 2, v1s 150 and v2s 1000.
std::optional<CalibrationPoints> readCalibrationPoints(char model, std::string_view raw1, std::string_view real1,
                                                       std::string_view raw2, std::string_view real2) {
    const auto r1 = typedNumber(raw1), r2 = typedNumber(raw2), v1 = typedNumber(real1), v2 = typedNumber(real2);
    if (!r1 || !r2 || !v1 || !v2) return std::nullopt;
    CalibrationPoints p;
    p.r1 = *r1;
    p.r2 = *r2;
    p.v1 = *v1;
    p.v2 = *v2;
    p.decimals = std::min(std::max(decimalsTyped(real1), decimalsTyped(real2)), mostDecimals(model));
    p.v1s = p.v1 * pow10(p.decimals);
    p.v2s = p.v2 * pow10(p.decimals);
    return p;
}

namespace {

// The format attribute lets the compiler check the arguments against the format; lines are cut at
// 199 characters.
std::string traceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string traceLine(const char* format, ...) {
    char buffer[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The decimals the operation gets: those typed in the points, at least the least asked for.
int solvedDecimals(const CalibrationPoints& p, int most) {
    // Example: typed decimals 0, leastDecimals 3 and most 7 give 3.
    return std::min(std::max(p.decimals, p.leastDecimals), most);
}

// The scaled values move from the typed decimals to d. Raws 0 and 7864320 with reals "0" and "10"
// and three decimals asked for: scale 1000, v2s 10000, multiplier 0.0012715657, offset 0. The
// offset is derived from the multiplier after it is rounded to float.
void solveModelS(const CalibrationPoints& p, double r1, double r2, SolveResult& result, ChannelOperation& op) {
    const int d = solvedDecimals(p, 7);
    const double scale = pow10(d - p.decimals);
    const double v1s = p.v1s * scale, v2s = p.v2s * scale;
    const double dr = r2 - r1, dv = v2s - v1s;
    op.multiplier = static_cast<float>(dv / dr);
    op.offset = static_cast<float>(v1s - r1 * op.multiplier);
    op.decimals = static_cast<std::uint8_t>(d);
    result.trace.push_back(traceLine("Raw=%f/%f V=%f/%f", r1, r2, v1s, v2s));
    result.changed = true;
}

// The offset is truncated toward zero and must fit a signed 16-bit value. Each failed pass drops
// one decimal by dividing dv and v1s by 10, so at most d + 1 passes run, never the full 10.
void solveModelF(const CalibrationPoints& p, double r1, double r2, SolveResult& result, ChannelOperation& op) {
    const double dr = r2 - r1;
    int d = solvedDecimals(p, 3);
    const double scale = pow10(d - p.decimals);
    double dv = (p.v2s - p.v1s) * scale, v1s = p.v1s * scale;
    for (int pass = 0; pass < 10; ++pass) {
        const float multiplier = static_cast<float>(dv / dr);
        result.trace.push_back(traceLine("m=%f %d/%d", multiplier, static_cast<int>(dv), static_cast<int>(dr)));
        const double o = std::trunc(v1s - r1 * multiplier);
        if (o >= -32768 && o <= 32767) {
            op.multiplier = multiplier;
            op.offsetInt = static_cast<std::int32_t>(o);
            op.offset = static_cast<float>(o);  // the alarm conversion reads the offset as a number
            op.decimals = static_cast<std::uint8_t>(std::min(d, 3));
            result.changed = true;
            return;
        }
        // Fewer decimals make the offset smaller; with none left the offset cannot fit.
        if (d == 0) break;
        dv *= 0.1;
        v1s *= 0.1;
        --d;
    }
    // On failure op is left as it was and changed stays false.
    result.failureKey = "MinpNoFitF";
}

// The signs are taken off the spans and kept in neg, so the multiplier gets the sign of dv / dr.
void solveModelE(const CalibrationPoints& p, double r1, double r2, SolveResult& result, ChannelOperation& op) {
    // The integer search works on the real values as typed, so "10.0" and "10" give one operation.
    bool neg = false;
    double dr = r2 - r1, dv = p.v2 - p.v1;
    if (dr < 0) {
        dr = -dr;
        neg = !neg;
    }
    if (dv < 0) {
        dv = -dv;
        neg = !neg;
    }
    std::string label = "1.try";
    // Tries 4 decimals down to 0. The quotient is the rounded multiplier, e.g. dv 10, dr 1000, k
    // 2: (1000 + 500) / 1000 = 1.5, taken as 1. label holds why the previous try was refused and
    // is printed with the next one.
    for (int k = 4; k >= 0; --k) {
        const double scale = pow10(k);
        const double quotient = (scale * dv + 0.5 * dr) / dr;
        if (!(quotient < 1e12)) {  // far beyond 16 bits: no integer arithmetic on it
            result.trace.push_back(traceLine("trying *%.0f ,%d why= %s", quotient, k, label.c_str()));
            label = "*x>FFFF";
            continue;
        }
        long long mult = static_cast<long long>(quotient);
        if (neg) mult = -mult;
        // Each point gives its own offset, and their mean is used.
        const long long o1 = std::llround(p.v1 * scale) - static_cast<long long>(mult * r1);
        const long long o2 = std::llround(p.v2 * scale) - static_cast<long long>(mult * r2);
        const long long offset = (o1 + o2) / 2;
        result.trace.push_back(traceLine("trying *%lld +%lld ,%d why= %s", mult, offset, k, label.c_str()));
        // k 4 is always refused, so at most 3 decimals are kept. A multiplier and offset that are
        // both divisible by 10 are refused while fewer decimals remain, and both values must fit
        // signed 16 bits.
        if (k > 3) label = "ddn>max";
        else if (mult % 10 == 0 && offset % 10 == 0 && k != 0)
            label = "can /10";
        else if (mult < -32768 || mult > 32767)
            label = "*x>FFFF";
        else if (offset < -32768 || offset > 32767)
            label = "+x>FFFF";
        else {
            op.multiplierInt = static_cast<std::int32_t>(mult);
            op.offsetInt = static_cast<std::int32_t>(offset);
            // The alarm conversion reads the operation as numbers.
            op.multiplier = static_cast<float>(mult);
            op.offset = static_cast<float>(offset);
            op.decimals = static_cast<std::uint8_t>(k);
            result.changed = true;
            return;
        }
    }
    // When every try is refused, op is reset to a default operation but changed is still set,
    // unlike the model F failure.
    result.trace.push_back(traceLine("ddn=0 !!! %s", label.c_str()));
    op = ChannelOperation{};
    result.changed = true;
    result.failureKey = "MinpNoFitE";
}

}  // namespace

// In modes 'k' and 'p' both raws go through the temperature table first, whatever the model. Equal
// converted raws or equal scaled reals give "MinpNoSpan" and leave op untouched.
SolveResult solveExpression(const CalibrationContext& c, const CalibrationPoints& p, ChannelOperation& op) {
    SolveResult result;
    double r1 = p.r1, r2 = p.r2;
    if (c.mode == 'k') {
        r1 = thermocoupleValue(r1, c.subType);
        r2 = thermocoupleValue(r2, c.subType);
    } else if (c.mode == 'p') {
        r1 = resistanceThermometerValue(r1);
        r2 = resistanceThermometerValue(r2);
    }
    if (r2 - r1 == 0 || p.v2s - p.v1s == 0) {
        result.failureKey = "MinpNoSpan";
        return result;
    }
    if (isModelS(c.model)) solveModelS(p, r1, r2, result, op);
    else if (isModelF(c.model))
        solveModelF(p, r1, r2, result, op);
    else
        solveModelE(p, r1, r2, result, op);
    return result;
}

namespace {

// Inverts the operation: raw = (real * 10^decimals - offset) / multiplier, or just the scaled real
// when the multiplier is 0. Example: multiplier 0.0012715657, offset 0, 3 decimals, real 1.5 gives
// about 1179648.
double alarmRawExact(const ChannelOperation& op, double real) {
    double raw = real * pow10(op.decimals);
    if (op.multiplier != 0) raw = (raw - op.offset) / op.multiplier;
    return raw;
}

// Refuses NaN, infinities and values outside int before they are cast, since such a cast has no
// defined result.
bool fitsInt(double raw) {
    return std::isfinite(raw) && raw >= std::numeric_limits<int>::min() && raw <= std::numeric_limits<int>::max();
}

}  // namespace

// Truncates toward zero, whereas alarmRawNearest rounds to the nearest value: 1179647.6 gives
// 1179647 here and 1179648 there.
std::optional<int> alarmRealToRaw(const ChannelOperation& op, double real) {
    const double raw = alarmRawExact(op, real);
    if (!fitsInt(raw)) return std::nullopt;
    return static_cast<int>(raw);
}

std::optional<int> alarmRawNearest(const ChannelOperation& op, double real) {
    const double raw = std::round(alarmRawExact(op, real));
    if (!fitsInt(raw)) return std::nullopt;
    return static_cast<int>(raw);
}

// --- proposals ---

std::optional<TemperatureProposal> parseTemperatureProposal(std::string_view text) {
    // Splits at every comma and keeps empty fields. At least five fields are needed and extra
    // fields are ignored; the raw step must be positive.
    std::vector<std::string> fields;
    std::string field;
    for (char ch : text) {
        if (ch == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += ch;
        }
    }
    fields.push_back(field);
    if (fields.size() < 5) return std::nullopt;
    const auto t0 = typedNumber(fields[0]), r0 = typedNumber(fields[1]), ts = typedNumber(fields[2]),
               rs = typedNumber(fields[3]);
    if (!t0 || !r0 || !ts || !rs || !(*rs > 0)) return std::nullopt;
    TemperatureProposal p;
    p.firstTemperature = *t0;
    p.firstRaw = *r0;
    p.temperatureStep = *ts;
    p.rawStep = *rs;
    // The temperature decimals come from the step's text, e.g. "0,0,0.5,4096, C" gives one decimal
    // and the unit "C" after the leading spaces are trimmed.
    p.temperatureDecimals = std::min(decimalsTyped(fields[2]), 7);
    std::string unit = fields[4];
    const auto first = unit.find_first_not_of(' ');
    unit = first == std::string::npos ? std::string() : unit.substr(first);
    // The unit is cut to nine characters.
    p.unit = unit.substr(0, 9);
    return p;
}

// The first entry is a blank placeholder, so entry i + 1 shows proposal i, and proposalRawText
// subtracts 1. The list stops at kProposalEntriesMax or at the first raw above the model's full
// scale.
std::vector<std::string> proposalEntries(const TemperatureProposal& p, char model) {
    std::vector<std::string> entries{" "};
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", p.temperatureDecimals);
    const double full = static_cast<double>(fullScaleRaw(model));
    for (int i = 0; i < kProposalEntriesMax; ++i) {
        const double raw = p.firstRaw + i * p.rawStep;
        if (raw > full) break;
        // The unit is appended as text: it never takes part in a format.
        entries.push_back(printf1(format, p.firstTemperature + i * p.temperatureStep) + " " + p.unit);
    }
    return entries;
}

std::string proposalRawText(const TemperatureProposal& p, int entry) {
    // Entry 0 is the placeholder and gives no raw text; firstRaw 0, step 4096, entry 3 gives
    // "8192".
    if (entry < 1) return {};
    return std::to_string(static_cast<long long>((entry - 1) * p.rawStep + p.firstRaw));
}

// --- table export ---

std::string calibrationTableText(const CalibrationContext& c, const ChannelOperation& op, std::string_view header) {
    // The header is followed by a blank line, then one line per raw: raw, millivolts, then the
    // calculated value.
    std::string text(header);
    text += "\n\n";
    char line[128];
    auto add = [&](const char* format, int raw) {
        const std::string value = formatCalculated(c, op, raw);
        std::snprintf(line, sizeof line, format, raw, millivoltsOf(c.model, raw));
        text += line;
        text += value;
        text += '\n';
    };
    if (isModelS(c.model)) {
        // Raws -600000 up to 7864000 in steps of 1000 make 8465 lines; the reserve allows about 32
        // characters each.
        text.reserve(8465 * 32);
        for (int raw = -600000; raw < 7864320; raw += 1000) add("%5d\t%4.2f\t", raw);
    } else if (isModelF(c.model)) {
        // Model F lists every raw from 0 to 65535, the other models every raw from 0 to 1023.
        text.reserve(65536 * 24);
        for (int raw = 0; raw < 65536; ++raw) add("%5d\t%4.2f\t", raw);
    } else {
        for (int raw = 0; raw <= 1023; ++raw) add("%4d\t%4.1f\t", raw);
    }
    return text;
}

// ".txt" is added only when the last path component has no dot, and only '/' separates components:
// "/tmp/sites" becomes "/tmp/sites.txt", "/a.b/calib" becomes "/a.b/calib.txt", and "calib.csv" is
// unchanged.
std::string calibrationTablePath(std::string_view chosen) {
    std::string path(chosen);
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.find('.') == std::string::npos) path += ".txt";
    return path;
}

bool exportCalibrationTable(const std::string& path, const CalibrationContext& c, const ChannelOperation& op,
                            std::string_view header) {
    // The whole table is built in memory first, and only the ok flag of the write is returned.
    return writeFileAtomically(path, calibrationTableText(c, op, header)).ok;
}
