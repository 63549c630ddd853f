/*
 * Keeps card files in a name-keyed map for MemoryCard and supplies the helpers of the card
 * commands: name checks, listing lines, time stamp parsing and the upload cursor. startUpload
 * turns the resume text into a sortable key and moves the cursor past every stamped line that is
 * not later than it. nextUploadLine is then called until it returns false, each call handing out
 * one line and advancing pos and lines.
 */
#include "memory_card.h"

#include <algorithm>

namespace vorn::boardsim {

std::optional<std::string> MemoryCard::readFile(const std::string& name) {
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

bool MemoryCard::writeFile(const std::string& name, std::string_view data) {
    // Overwrites an existing file of the same name; the in-memory store has no failure case, so
    // true is always returned.
    files[name] = std::string(data);
    return true;
}

bool MemoryCard::removeFile(const std::string& name) { return files.erase(name) > 0; }

std::vector<std::pair<std::string, std::size_t>> MemoryCard::listFiles() {
    std::vector<std::pair<std::string, std::size_t>> list;
    // std::map iterates in key order, so the list comes out sorted by name as CardStore asks.
    for (const auto& [name, data] : files) list.emplace_back(name, data.size());
    return list;
}

std::string cardListingLine(const std::string& name, std::size_t size) {
    std::size_t dot = name.rfind('.');
    // With no dot, rfind gives npos and min caps the base at 8. E.g. "datafile1.text" gives base
    // "datafile" and extension "tex", and "readme" of size 5 gives "README  5", with two blanks
    // because the extension is empty.
    std::string base = name.substr(0, std::min<std::size_t>(dot, 8));
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1, 3);
    std::string line;
    for (char c : base + " " + ext) line += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return line + " " + std::to_string(size);
}

bool isSafeCardName(std::string_view name) {
    // A leading '.' also rules out "." and ".."; ':' is refused along with both slashes.
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

namespace {

// Pattern characters: '.' a digit, ' ' a blank or tab, anything else itself.
bool matches(std::string_view text, std::string_view pattern) {
    if (text.size() < pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char p = pattern[i], c = text[i];
        if (p == '.') {
            if (c < '0' || c > '9') return false;
        } else if (p == ' ') {
            if (c != ' ' && c != '\t') return false;
        } else if (p != c) {
            return false;
        }
    }
    return true;
}

// Each pattern ends in a blank, so on a stamp with milliseconds the 20-character form fails on the
// ':' where it expects the blank, and the 24-character form is tried next.
constexpr std::string_view kStampPatterns[] = {"....:..:.. ..:..:.. ", "....:..:.. ..:..:..:... ",
                                               "../../.... ..:..:.. ", "../../.... ..:..:..:... "};

// A resume text may come without its trailing blank; one is added for the match.
std::string withTrailingBlank(std::string_view text) {
    std::string s(text);
    if (s.empty() || (s.back() != ' ' && s.back() != '\t')) s += ' ';
    return s;
}

}  // namespace

std::size_t timeStampLength(std::string_view text) {
    for (std::string_view p : kStampPatterns)
        if (matches(text, p)) return p.size();
    return 0;
}

std::string timeStampKey(std::string_view text) {
    std::size_t n = timeStampLength(text);
    if (n == 0) return {};
    std::string key;
    // Only the day-first form has '/' at index 2. The key always reads year, month, day, so both
    // forms sort alike, e.g. "09/04/2014 21:54:30:007 " gives "20140409215430007".
    if (text[2] == '/') {  // dd/mm/yyyy
        key.append(text.substr(6, 4)).append(text.substr(3, 2)).append(text.substr(0, 2));
    } else {  // yyyy:mm:dd
        key.append(text.substr(0, 4)).append(text.substr(5, 2)).append(text.substr(8, 2));
    }
    key.append(text.substr(11, 2)).append(text.substr(14, 2)).append(text.substr(17, 2));
    // Without milliseconds, "000" keeps every key at 17 digits, so plain string comparison orders
    // keys by time.
    key.append(n == 24 ? text.substr(20, 3) : std::string_view("000"));
    return key;
}

Upload startUpload(std::string name, std::string data, bool binary, std::string_view resume) {
    Upload u;
    u.name = std::move(name);
    u.data = std::move(data);
    u.binary = binary;
    // An empty or unstamped resume text yields an empty key, and the upload starts at byte 0.
    std::string resumeKey = timeStampKey(withTrailingBlank(resume));
    if (resumeKey.empty()) return u;
    std::size_t pos = 0;
    while (pos < u.data.size()) {
        std::size_t end = u.data.find('\n', pos);
        std::size_t next = end == std::string::npos ? u.data.size() : end + 1;
        std::string key = timeStampKey(std::string_view(u.data).substr(pos, next - pos));
        if (!key.empty()) {
            // Stops at the first stamped line later than the resume key. Unstamped record lines
            // never move pos, so the upload starts right after the last accepted stamped line and
            // that line's records are sent again.
            if (key > resumeKey) break;
            u.pos = next;
        }
        pos = next;
    }
    return u;
}

bool nextUploadLine(Upload& upload, std::string& line) {
    if (upload.pos >= upload.data.size()) return false;
    line.assign(1, '>');
    if (upload.binary) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Binary lines carry up to 32 bytes and ignore newlines in the data; the last line may be
        // shorter.
        std::size_t n = std::min(kBinaryBytesPerLine, upload.data.size() - upload.pos);
        for (std::size_t i = 0; i < n; ++i) {
            auto b = static_cast<unsigned char>(upload.data[upload.pos + i]);
            line += kHex[b >> 4];
            line += kHex[b & 15];
        }
        upload.pos += n;
    } else {
        std::size_t end = upload.data.find('\n', upload.pos);
        std::size_t stop = end == std::string::npos ? upload.data.size() : end;
        std::string_view text = std::string_view(upload.data).substr(upload.pos, stop - upload.pos);
        // Drops one CR so CR LF lines read like LF lines; a final line without LF runs to the end
        // of the data.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        line.append(text);
        upload.pos = end == std::string::npos ? upload.data.size() : end + 1;
    }
    ++upload.lines;
    return true;
}

}  // namespace vorn::boardsim
