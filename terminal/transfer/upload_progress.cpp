// Upload progress texts; see upload_progress.h.
#include "transfer/upload_progress.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace {

// The cast to unsigned char keeps toupper's argument in range for bytes above 127.
std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Words are split on space, tab and CR, with runs collapsed. "VORNLOG  ADC\t4096\r" gives three
// words.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The whole word must be decimal digits that fit in 64 bits, so "4096," or an overflowing number
// gives nothing.
std::optional<std::uint64_t> numberOf(std::string_view word) {
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return n;
}

// value / 10^decimals with the given number of decimals, without the locale.
std::string fixed(std::uint64_t value, std::uint64_t unit, int decimals) {
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // The division rounds half up. fixed(12345, 1000, 1) gives scaled = 123450 + 500 over 1000 =
    // 123, which is "12.3". The fraction is zero-padded, so fixed(1005000, 1000000, 2) gives
    // "1.01".
    const std::uint64_t scaled = (value * scale + unit / 2) / unit;
    std::string text = std::to_string(scaled / scale);
    if (decimals > 0) {
        std::string frac = std::to_string(scaled % scale);
        text += "." + std::string(static_cast<std::size_t>(decimals) - frac.size(), '0') + frac;
    }
    return text;
}

}  // namespace

// Case is ignored. The number must be the word right after either the whole name or the base and
// extension as two words. For "vornlog.adc", "VORNLOG ADC 4096" gives 4096. A non-number there
// keeps the scan going.
std::optional<std::uint64_t> cardListingSize(std::string_view line, std::string_view fileName) {
    if (fileName.empty()) return std::nullopt;
    const std::string name = upper(fileName);
    const std::size_t dot = name.rfind('.');
    const std::string base = name.substr(0, dot);
    // Without a dot, ext is empty and only the whole-name form can match.
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    const std::vector<std::string_view> w = wordsOf(line);
    for (std::size_t i = 0; i < w.size(); ++i) {
        std::size_t next = 0;
        if (upper(w[i]) == name) next = i + 1;
        else if (!ext.empty() && i + 1 < w.size() && upper(w[i]) == base && upper(w[i + 1]) == ext)
            next = i + 2;
        if (next && next < w.size())
            if (auto n = numberOf(w[next])) return n;
    }
    return std::nullopt;
}

std::string byteCountText(std::uint64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + " B";
    // Below 100000 bytes one decimal is shown ("12.3 kB"); from there on none is shown ("123 kB").
    if (bytes < 1000000) return fixed(bytes, 1000, bytes < 100000 ? 1 : 0) + " kB";
    return fixed(bytes, 1000000, 2) + " MB";
}

std::string durationText(std::int64_t ms) {
    // Negative input counts as zero. Under an hour the minutes are unpadded, so 125000 ms gives
    // "2:05" and 3723000 ms gives "1:02:03".
    const std::int64_t s = std::max<std::int64_t>(0, ms) / 1000;
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    return text;
}

std::string uploadProgressText(const Catalogue& texts, std::uint64_t bytes, std::int64_t elapsedMs,
                               std::optional<std::uint64_t> total) {
    // Clamping to 1 ms avoids dividing by zero; the rate is in bytes per second.
    const std::int64_t ms = std::max<std::int64_t>(elapsedMs, 1);
    const std::uint64_t rate = bytes * 1000 / static_cast<std::uint64_t>(ms);
    const std::string got = byteCountText(bytes), speed = byteCountText(rate), elapsed = durationText(elapsedMs);
    if (!total || *total == 0) return msgFormat(texts, "MUprogress", got.c_str(), speed.c_str(), elapsed.c_str());
    // Capping at the total keeps the percent at 100 or below and stops the unsigned remainder from
    // wrapping. With total 10000, 2500 bytes in 5000 ms the rate is 500, giving 25 % and "0:15"
    // left.
    const std::uint64_t done = std::min(bytes, *total);
    const int percent = static_cast<int>(done * 100 / *total);
    const std::string left =
        rate > 0 ? durationText(static_cast<std::int64_t>((*total - done) * 1000 / rate)) : std::string("?");
    return msgFormat(texts, "MUprogressOf", got.c_str(), byteCountText(*total).c_str(), percent, speed.c_str(),
                     elapsed.c_str(), left.c_str());
}
