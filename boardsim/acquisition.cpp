/*
 * Simulates a board's recordings: interval text becomes milliseconds, milliseconds since 1970
 * become "yyyy:mm:dd hh:mm:ss" stamps, and override text becomes RecordOverride values.
 * makeRecords builds one tab-separated line per record: a stamp from stampText, then three values.
 * Values with an override from parseRecordOverride take its value instead.
 */
#include "acquisition.h"

#include <charconv>
#include <cstdio>

namespace vorn::boardsim {

// "250ms" gives 250, "5m" 300000, "2h" 7200000, and "10" or "10s" 10000. Any other suffix is
// treated as seconds. No number, zero or a negative number gives 1000.
std::int64_t sampleIntervalMs(std::string_view ad) {
    long n = 0;
    auto [p, ec] = std::from_chars(ad.data(), ad.data() + ad.size(), n);
    if (ec != std::errc() || n <= 0) return 1000;
    std::string_view unit(p, static_cast<std::size_t>(ad.data() + ad.size() - p));
    if (unit == "ms") return n;
    if (unit == "m") return n * 60'000LL;
    if (unit == "h") return n * 3'600'000LL;
    return n * 1000LL;  // "s" or none
}

std::string stampText(std::int64_t ms) {
    // Floor division for negative times: ms = -1 gives days = -1 and secs = 86399, that is
    // 1969-12-31 23:59:59.
    std::int64_t days = ms >= 0 ? ms / 86'400'000 : (ms - 86'399'999) / 86'400'000;
    std::int64_t secs = (ms - days * 86'400'000) / 1000;
    // Civil date from days since 1970-01-01.
    std::int64_t z = days + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next year, since the computed year starts in March.
    long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld:%02u:%02u %02d:%02d:%02d", y, m, d, static_cast<int>(secs / 3600),
                  static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
    return text;
}

// Accepts "C=V" or "C=V@N": C from 1 to 3, V an integer, N at least 1. For example, "2=999@3" sets
// column 2 to 999 in the third record only. On failure out is left untouched.
bool parseRecordOverride(std::string_view text, RecordOverride& out) {
    const std::size_t eq = text.find('=');
    if (eq != 1 || text[0] < '1' || text[0] > '3') return false;
    RecordOverride r;
    r.column = text[0] - '0';
    std::string_view rest = text.substr(2);
    const std::size_t at = rest.find('@');
    std::string_view value = rest.substr(0, at);
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), r.value);
    // The whole value must parse, so "2=12x" and "2=" are rejected.
    if (ec != std::errc() || p != value.data() + value.size() || value.empty()) return false;
    if (at != std::string_view::npos) {
        std::string_view nth = rest.substr(at + 1);
        auto [q, ec2] = std::from_chars(nth.data(), nth.data() + nth.size(), r.onlyRecord);
        if (ec2 != std::errc() || q != nth.data() + nth.size() || nth.empty() || r.onlyRecord < 1) return false;
    }
    out = r;
    return true;
}

std::string makeRecords(Model model, std::int64_t startMs, std::int64_t intervalMs, long count,
                        const std::vector<RecordOverride>& overrides) {
    // Three values in the fixture's ranges, with a little noise.
    long base[3];
    switch (model) {
    case Model::E:
    case Model::Two:
        base[0] = 205;
        base[1] = 2250;
        base[2] = 502;
        break;
    case Model::F:
        base[0] = 5200;
        base[1] = 57000;
        base[2] = 1240;
        break;
    case Model::S:
        base[0] = 1000;
        base[1] = 238;
        base[2] = 25;
        break;
    }
    std::string out;
    for (long i = 0; i < count; ++i) {
        out += stampText(startMs + i * intervalMs);
        for (int v = 0; v < 3; ++v) {
            // Noise of -2 to +2 around the base. For example, i = 1, v = 0 gives 3 % 5 - 2 = +1.
            long value = base[v] + (i * (v + 3)) % 5 - 2;
            for (const RecordOverride& o : overrides)
                if (o.column == v + 1 && (o.onlyRecord == 0 || o.onlyRecord == i + 1)) value = o.value;
            out += '\t';
            out += std::to_string(value);
        }
        out += '\n';
    }
    return out;
}

}  // namespace vorn::boardsim
