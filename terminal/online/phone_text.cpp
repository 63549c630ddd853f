// Phone text, address and phone book lines; see phone_text.h.
#include "online/phone_text.h"

namespace {

// Only the ASCII digits '0' to '9' count, so a digit run ends at any other character.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<std::string> phoneNumberExtract(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A run is tried only where a word begins: at index 0 or right after a blank, and a tab
        // does not count as a blank. For "x1234 5678" the run at index 1 is skipped and "5678" is
        // returned.
        if (i > 0 && text[i - 1] != ' ') continue;
        std::size_t end = i;
        while (end < text.size() && isDigit(text[end])) ++end;
        // A run shorter than four digits is passed over and the next position is tried. A run
        // longer than 100 digits is cut to its first 100.
        if (end - i >= 4) return std::string(text.substr(i, std::min<std::size_t>(end - i, 100)));
    }
    return std::nullopt;
}

std::optional<PhoneAddress> phoneAddressParse(std::string_view text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    // Only 99 characters from the first non-blank are looked at. A non-empty text is guaranteed
    // here, so text[0] below is valid.
    text = text.substr(start, 99);
    std::size_t end = 0;
    if (isDigit(text[0])) {
        while (end < text.size() && (isDigit(text[end]) || text[end] == '.')) ++end;
    } else if (isLetter(text[0])) {
        while (end < text.size() && (isDigit(text[end]) || isLetter(text[end]) || text[end] == '.' || text[end] == '-'))
            ++end;
    } else {
        return std::nullopt;
    }
    PhoneAddress address;
    address.host = std::string(text.substr(0, end));
    if (end >= text.size()) return std::nullopt;  // no port
    // The character after the host is skipped whatever it is, so both "host:1470" and "host 1470"
    // parse.
    std::size_t p = end + 1;                      // one separator character
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    std::size_t digits = p;
    long port = 0;
    // The loop stops as soon as the port passes 65535, so port stays at most 655359 and cannot
    // overflow on a long digit string. For "70000" it stops at 70000, which is rejected below.
    while (digits < text.size() && isDigit(text[digits]) && port <= 65535) {
        port = port * 10 + (text[digits] - '0');
        ++digits;
    }
    if (digits == p || port < 1 || port > 65535) return std::nullopt;
    address.port = static_cast<int>(port);
    return address;
}

std::vector<std::string> phoneBookEntries(std::string_view fileText) {
    std::vector<std::string> entries;
    std::size_t pos = 0;
    while (pos < fileText.size()) {
        std::size_t nl = fileText.find('\n', pos);
        std::string_view line = fileText.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? fileText.size() : nl + 1;
        // Each line is capped at 999 characters before the '\r' and '#' cuts.
        line = line.substr(0, 999);
        line = line.substr(0, line.find('\r'));
        line = line.substr(0, line.find('#'));
        std::string entry(line);
        for (char& c : entry)
            if (c == '\t') c = ' ';
        // Trailing blanks stay, so "0123\tlab # x" gives "0123 lab ".
        if (entry.find_first_not_of(' ') != std::string::npos) entries.push_back(std::move(entry));
    }
    return entries;
}

int phoneListSelection(const std::vector<std::string>& entries, std::string_view phoneText) {
    if (entries.empty()) return -1;
    // The first entry is the default, used when the phone text is empty or no entry begins with
    // it.
    int selected = 0;
    if (!phoneText.empty())
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].rfind(phoneText, 0) == 0) {
                selected = static_cast<int>(i);
                break;
            }
    return selected;
}
