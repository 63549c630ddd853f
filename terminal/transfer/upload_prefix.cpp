/*
 * Recognizes record prefixes by matching fixed patterns against the start of a line, and finds
 * where an interrupted host file can resume. matchPattern checks one pattern character by
 * character, timeStampPrefix tries the four stamp layouts in turn, and recordPrefix falls back to
 * the counter. resumePointOfFile scans the file's tail with both functions.
 */
#include "transfer/upload_prefix.h"

#include <fstream>

namespace {

// Only the start of the text is checked and anything may follow. For example, "2024:03:01
// 10:00:01\t3" matches the first stamp pattern with length 20.
std::size_t matchPattern(std::string_view text, std::string_view pattern) {
    if (text.size() < pattern.size()) return 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = text[i];
        switch (pattern[i]) {
        case '.':
            if (c < '0' || c > '9') return 0;
            break;
        case ' ':
            if (c != ' ' && c != '\t') return 0;
            break;
        default:
            if (c != pattern[i]) return 0;
        }
    }
    return pattern.size();
}

}  // namespace

std::size_t timeStampPrefix(std::string_view text) {
    static constexpr std::string_view patterns[] = {
        "....:..:.. ..:..:.. ",
        "....:..:.. ..:..:..:... ",
        "../../.... ..:..:.. ",
        "../../.... ..:..:..:... ",
    };
    for (std::string_view p : patterns)
        if (std::size_t n = matchPattern(text, p)) return n;
    return 0;
}

// Exactly three digits are allowed: "100: " matches, but "5: " and "1000: " give 0.
std::size_t counterPrefix(std::string_view text) { return matchPattern(text, "...: "); }

std::size_t recordPrefix(std::string_view text) {
    if (std::size_t n = timeStampPrefix(text)) return n;
    return counterPrefix(text);
}

ResumePoint resumePointOfFile(const std::string& path) {
    ResumePoint point;
    std::ifstream in(path, std::ios::binary);
    if (!in) return point;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // The first line read after this seek may begin mid-line.
    in.seekg(size > 100000 ? size - 100000 : 0);
    std::string line;
    while (std::getline(in, line)) {
        // The longest pattern is 24 characters, so the cut never changes a match.
        if (line.size() > 1000) line.resize(1000);
        if (std::size_t n = timeStampPrefix(line)) {
            point.timeStamp = line.substr(0, n);
            // Clearing here keeps skipPrefix tied to counters after the last stamp. For the lines
            // stamp, "101: ", "102: ", the result is the stamp and "102: ".
            point.skipPrefix.clear();
        } else if (std::size_t m = counterPrefix(line)) {
            point.skipPrefix = line.substr(0, m);
        }
    }
    return point;
}
