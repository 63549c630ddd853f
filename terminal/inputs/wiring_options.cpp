// ainputs.txt: reading, channel lists, mode matching, settings lists.
#include "inputs/wiring_options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The casts to unsigned char keep bytes above 127, such as UTF-8 in titles, from reaching the
// ctype functions as negative values.
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// substr clamps, so text shorter than max comes back whole.
std::string cut(std::string_view text, std::size_t max) { return std::string(text.substr(0, max)); }

// Appends a line joined by CR LF while the whole stays below limit characters.
void appendLine(std::string& into, std::string_view line, std::size_t limit) {
    // The CR LF separator counts toward the limit, and the total must stay strictly below it. With
    // limit 300, 290 characters held and an 8-character line, 290 + 10 = 300, so the line is
    // dropped whole. A later shorter line may still fit.
    const std::size_t added = (into.empty() ? 0 : 2) + line.size();
    if (into.size() + added >= limit) return;
    if (!into.empty()) into += "\r\n";
    into += line;
}

// A decimal number of at most 9 digits (longer ones read as their bound).
std::size_t readNumber(std::string_view text, std::size_t i, long& value) {
    value = 0;
    while (i < text.size() && isDigit(text[i])) {
        // Once nine digits are read, any further digit sets the bound, so a long does not
        // overflow. For example, 1234567890 reads 123456789 and then becomes 1000000000. Channel
        // ranges then clip it.
        if (value < 100000000) value = value * 10 + (text[i] - '0');
        else
            value = 1000000000;
        ++i;
    }
    return i;
}

// The unsigned number at the start of text (0 when none), bounded.
unsigned long leadingNumber(std::string_view text) {
    unsigned long n = 0;
    for (char c : text) {
        if (!isDigit(c)) break;
        // Same bound as readNumber, so any long digit run compares equal to any other long run
        // past nine digits.
        n = n < 100000000UL ? n * 10 + static_cast<unsigned long>(c - '0') : 1000000000UL;
    }
    return n;
}

std::string trimmed(std::string_view s) {
    // Only spaces are trimmed; tabs and other blanks stay.
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

std::uint32_t boardBit(char modelLetter) {
    // Letters count in either case, and 2 stands for e. For example, S gives bit 18 (1u << 18).
    // Any other non-letter gives 0, which matches no board.
    if (modelLetter == '2') modelLetter = 'e';
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(modelLetter)));
    if (c < 'a' || c > 'z') return 0;
    return 1u << (c - 'a');
}

std::bitset<kWiringChannels> parseInputChannels(std::string_view text) {
    std::bitset<kWiringChannels> channels;
    std::size_t i = 0;
    // Reads lists like 0-3,5,7-9 and stops at the first character that is neither a comma after an
    // entry nor a well-formed range.
    while (i < text.size() && isDigit(text[i])) {
        long first = 0, last = 0;
        i = readNumber(text, i, first);
        last = first;
        if (i < text.size() && text[i] == '-') {
            if (i + 1 >= text.size() || !isDigit(text[i + 1])) break;
            i = readNumber(text, i + 1, last);
        }
        // A reversed range such as 9-7 covers the same channels as 7-9.
        if (first > last) std::swap(first, last);
        // A range starting at or past kWiringChannels adds nothing; one that starts inside is
        // clipped at the last channel.
        if (first < kWiringChannels) {
            last = std::min<long>(last, kWiringChannels - 1);
            for (long ch = first; ch <= last; ++ch) channels.set(static_cast<std::size_t>(ch));
        }
        if (i < text.size() && text[i] == ',') ++i;
        else
            break;
    }
    return channels;
}

WiringOptions parseWiringOptions(std::string_view text, char language) {
    // Only f and d pick their own keys. Every other language reads the plain title and txt lines.
    const std::string titleKey = language == 'f' ? "titlef" : language == 'd' ? "titled" : "title";
    const std::string textKey = language == 'f' ? "txtf" : language == 'd' ? "txtd" : "txt";
    WiringOptions result;
    WiringOption current;
    // A record is kept only if it has a title in the chosen language and the list is still below
    // kWiringOptionsMax. Either way the next record starts empty.
    auto close = [&] {
        if (!current.title.empty() && static_cast<int>(result.options.size()) < kWiringOptionsMax)
            result.options.push_back(std::move(current));
        current = WiringOption{};
    };
    std::size_t start = 0;
    // The <= and the break at the end let a last line without a newline be read once.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Everything from a CR on is dropped, so CR LF files read like LF ones.
        if (const auto cr = line.find('\r'); cr != std::string_view::npos) line = line.substr(0, cr);
        // A blank line ends the current record.
        if (line.empty()) {
            close();
            if (end == text.size()) break;
            continue;
        }
        // A line that is only a comment is no line at all (it does not close a record).
        if (const auto comment = line.find("//"); comment != std::string_view::npos) {
            // Text before a // is kept, so a key line with a trailing comment still counts.
            line = line.substr(0, comment);
            if (line.empty()) continue;
        }
        // Past the maximum, lines are still scanned but ignored.
        if (static_cast<int>(result.options.size()) >= kWiringOptionsMax) continue;
        const auto tab = line.find('\t');
        // A line without a tab is all key with an empty value.
        const std::string key(line.substr(0, tab));
        const std::string_view value = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        if (key == "board") {
            // In a board line, 2 maps to #, which boardBit rejects. So a 2 here marks no board,
            // unlike a model letter 2 passed to boardBit directly.
            for (char c : value) current.boards |= boardBit(c == '2' ? '#' : c);
        } else if (key == titleKey) {
            current.title = cut(value, 99);
        } else if (key == "title" || key == "titlef" || key == "titled") {
            if (!value.empty()) current.otherTitles.push_back(cut(value, 99));
        } else if (key == "input") {
            current.inputs |= parseInputChannels(value);
        } else if (key == "pic") {
            // Only the first 9 characters go to atoi, and the result is clamped to 0..999.
            current.picture = std::max(0, std::min(999, std::atoi(std::string(value.substr(0, 9)).c_str())));
        } else if (key == "mode") {
            current.mode = cut(value, 49);
        } else if (key == "set") {
            current.settings = cut(value, 99);
        } else if (key == "warn") {
            // Any non-empty warn value sets the flag, and the last warn line decides. The hide and
            // text lines accumulate, while the other keys keep their last value.
            current.warning = !value.empty();
        } else if (key == "propose") {
            current.proposal = cut(value, 99);
        } else if (key == "unit") {
            current.unit = cut(value, 9);
        } else if (key == "hide") {
            appendLine(current.hidden, value, 300);
        } else if (key == textKey) {
            appendLine(current.description, value, 500);
        }
        if (end == text.size()) break;
    }
    // Closes a final record that no blank line ended.
    close();
    return result;
}

WiringOptions loadWiringOptions(const std::string& path, char language) {
    // Binary mode keeps CRs for the parser to strip. A file that cannot be opened gives an empty
    // option list.
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return parseWiringOptions(text.str(), language);
}

bool modeCodesMatch(std::string_view a, std::string_view b) {
    // Codes match when their first letters agree. If either has a letter second, both need the
    // same second letter. Then the numbers after that must agree. For example, k0*0.01 matches k0
    // (0 = 0), a1*2 does not match a0, and k matches k0 because a missing number reads as 0.
    if (a.empty() || b.empty() || a[0] != b[0]) return false;
    std::size_t skip = 1;
    const bool letterA = a.size() > 1 && isLetter(a[1]);
    const bool letterB = b.size() > 1 && isLetter(b[1]);
    if (letterA || letterB) {
        if (a.size() < 2 || b.size() < 2 || a[1] != b[1]) return false;
        skip = 2;
    }
    return leadingNumber(a.substr(skip)) == leadingNumber(b.substr(skip));
}

std::vector<int> optionsForChannel(const WiringOptions& w, int channel, char modelLetter) {
    std::vector<int> listed;
    const std::uint32_t bit = boardBit(modelLetter);
    // An out-of-range channel, or a model character that is not a letter or 2, lists nothing.
    if (channel < 0 || channel >= kWiringChannels || bit == 0) return listed;
    for (int i = 0; i < static_cast<int>(w.options.size()); ++i) {
        const WiringOption& o = w.options[static_cast<std::size_t>(i)];
        // Indexes are collected in file order, which decides which option selectByChannel finds
        // first.
        if (!o.title.empty() && (o.boards & bit) && o.inputs.test(static_cast<std::size_t>(channel)))
            listed.push_back(i);
    }
    return listed;
}

std::optional<int> selectByChannel(const WiringOptions& w, const std::vector<int>& listed, std::string_view value,
                                   std::string_view type) {
    // A stored type decides alone. If no listed title or other-language title equals it, there is
    // no fallback to the mode code. Current-language titles are tried on all listed options before
    // other-language ones.
    if (!type.empty()) {
        for (int i : listed)
            if (w.options[static_cast<std::size_t>(i)].title == type) return i;
        for (int i : listed) {
            const auto& others = w.options[static_cast<std::size_t>(i)].otherTitles;
            if (std::find(others.begin(), others.end(), type) != others.end()) return i;
        }
        return std::nullopt;
    }
    for (int i : listed)
        if (modeCodesMatch(value, w.options[static_cast<std::size_t>(i)].mode)) return i;
    return std::nullopt;
}

std::string typeForValue(const WiringOptions& w, std::string_view value, char modelLetter) {
    const std::uint32_t bit = boardBit(modelLetter);
    // Scans from the last record back, so a later record wins when several modes match.
    for (auto it = w.options.rbegin(); it != w.options.rend(); ++it)
        if ((it->boards & bit) && modeCodesMatch(it->mode, value)) return it->title;
    return {};
}

// A unit line always wins over the proposal.
std::string optionUnit(const WiringOption& o) {
    if (!o.unit.empty()) return o.unit;
    // The proposal's fifth field: first temperature, first raw, steps, unit.
    std::size_t field = 0, at = 0;
    // Skips four commas. For example, 0,-36864,100,26300, °F leaves " °F ", which is trimmed to
    // °F.
    for (; field < 4 && at != std::string::npos; ++field) {
        at = o.proposal.find(',', at);
        if (at != std::string::npos) ++at;
    }
    // A proposal with fewer than four commas gives no unit.
    if (field < 4 || at == std::string::npos) return {};
    std::string unit = o.proposal.substr(at);
    while (!unit.empty() && unit.front() == ' ') unit.erase(unit.begin());
    while (!unit.empty() && unit.back() == ' ') unit.pop_back();
    // The cut is 9 bytes, so a multi-byte character such as ° uses two of them.
    return unit.substr(0, 9);
}

OptionProposal optionProposal(std::string_view mode) {
    OptionProposal proposal;
    const std::string text(mode);
    const char* p = text.c_str();
    // Skips the mode letter and its digits. For example, k0*0.01,1,l=0 continues at *.
    if (*p) ++p;
    while (isDigit(*p)) ++p;
    if (*p == '*') {
        ++p;
        ChannelOperation op;
        char* endInt = nullptr;
        char* endFloat = nullptr;
        // Both an integer and a float reading of the multiplier are kept, and parsing goes on from
        // the float's end when it read anything. In c*0.03814697+0,2, strtol stops at the dot
        // while strtod takes the whole number.
        op.multiplierInt = static_cast<std::int32_t>(std::strtol(p, &endInt, 10));
        op.multiplier = static_cast<float>(std::strtod(p, &endFloat));
        p = endFloat > p ? endFloat : endInt;
        const char* offset = p;
        op.offsetInt = static_cast<std::int32_t>(std::strtol(offset, &endInt, 10));
        op.offset = static_cast<float>(std::strtod(offset, &endFloat));
        // With no offset, as in *0.01,1, neither conversion reads anything and p stays at the
        // comma. With +0,2, the float end is at the comma and is used.
        p = (endFloat > offset && *endFloat == ',') ? endFloat : endInt;
        // A digit after a comma or dot gives the decimals, capped at 7. In k0*0.01,1 that is 1.
        if ((*p == ',' || *p == '.') && isDigit(p[1])) {
            op.decimals = static_cast<std::uint8_t>(std::min(7L, std::strtol(p + 1, &endInt, 10)));
            p = endInt;
        }
        proposal.operation = op;
    }
    // Reads trailing ,letter=number options such as ,l=0 and ,d=1, keeping only d. In ,c=a+b,
    // strtol reads nothing, p stays at a, and the loop ends.
    while (*p == ',' && isLetter(p[1])) {
        const char letter = p[1];
        p += 2;
        if (*p == '=') ++p;
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        p = end;
        if (letter == 'd') proposal.diff = n != 0;
    }
    return proposal;
}

OptionMode optionMode(std::string_view mode) {
    OptionMode m;
    if (mode.empty()) return m;
    m.letter = mode[0];
    // A letter second gives 1000 plus its character code, so ab gives 1098. Otherwise the range is
    // the leading number, and k0 gives 0.
    if (mode.size() > 1 && isLetter(mode[1])) m.range = 1000 + static_cast<unsigned char>(mode[1]);
    else
        m.range = static_cast<int>(leadingNumber(mode.substr(1)));
    return m;
}

std::vector<SettingItem> parseSettingsList(std::string_view settings) {
    std::vector<SettingItem> items;
    std::size_t start = 0;
    while (start <= settings.size()) {
        std::size_t end = settings.find(',', start);
        if (end == std::string_view::npos) end = settings.size();
        const std::string_view item = settings.substr(start, end - start);
        start = end + 1;
        const auto eq = item.find('=');
        if (eq != std::string_view::npos) {
            const std::string head = trimmed(item.substr(0, eq));
            // Items need an = and a head of one or two characters after trimming. Items without
            // them are skipped.
            if (!head.empty() && head.size() <= 2) {
                SettingItem s;
                s.code = head[0];
                // A two-character head is kept only when its second character is alphanumeric. For
                // example, "x = 5, ab=3" gives x with value 5 and a qualified by b with value 3.
                if (head.size() == 2 && std::isalnum(static_cast<unsigned char>(head[1]))) s.qualifier = head[1];
                if (head.size() == 1 || s.qualifier) {
                    s.value = trimmed(item.substr(eq + 1));
                    items.push_back(std::move(s));
                }
            }
        }
        if (end == settings.size()) break;
    }
    return items;
}

int pullKind(std::string_view value) {
    std::string lower(value);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Matching ignores case, and "to 5v" is checked first, so text with both phrases gives 2.
    if (lower.find("to 5v") != std::string::npos) return 2;
    if (lower.find("to gnd") != std::string::npos) return 1;
    return 0;
}

std::vector<DescriptionPart> optionDescription(const WiringOption& o, bool debug, std::string_view warning1,
                                               std::string_view warning2) {
    std::vector<DescriptionPart> parts;
    parts.push_back({DescriptionPart::Plain, o.mode + "  " + o.settings + "\r\n" + o.description});
    // Parts come in the order plain, hidden, warning. The hidden lines appear only in debug mode
    // and only when the option has any.
    if (debug && !o.hidden.empty()) parts.push_back({DescriptionPart::Hidden, "\r\n" + o.hidden});
    if (o.warning)
        parts.push_back({DescriptionPart::Warning, "\r\n" + std::string(warning1) + "\r\n" + std::string(warning2)});
    return parts;
}
