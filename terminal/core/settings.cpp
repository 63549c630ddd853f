// The settings table, its file and the values derived from it.
#include "settings.h"

#include "platform/atomic_file.h"

#include <charconv>
#include <cstring>
#include <cstdio>
#include <fstream>

namespace {

// Table order is the order settingsSave writes. The second string of each pair is the default,
// which settingsMake copies into both value and defaultValue.
const std::pair<const char*, const char*> kTable[] = {
    {"language", "e"},     {"fontvar", "tahoma"}, {"fontvarsize", "11"}, {"fontfix", "courier new"},
    {"fontfixsize", "12"}, {"target", ""},        {"COM", ""},           {"Baud", ""},
    {"Upload115200", "1"}, {"phone", ""},         {"WindowHeight", ""},  {"WindowWidth", ""},
    {"CompileDir", ""},    {"CompileCmd", ""},    {"CompileBin", ""},    {"CompileEnv1", ""},
    {"CompileEnv2", ""},   {"CompileEnv3", ""},   {"CompileEnv4", ""},   {"CompileEnv5", ""},
    {"CompileEnv6", ""},   {"CompileEnv7", ""},   {"CompileEnv8", ""},   {"CompileEnv9", ""},
    {"log", ""},           {"debug", ""},         {"armcdt", ""},
};

// A linear search with an exact, case-sensitive compare, so "baud" does not find "Baud".
SettingEntry* find(Settings& settings, std::string_view key) {
    for (auto& e : settings.entries)
        if (e.key == key) return &e;
    return nullptr;
}

const SettingEntry* find(const Settings& settings, std::string_view key) {
    for (const auto& e : settings.entries)
        if (e.key == key) return &e;
    return nullptr;
}

// Only empty and "0" are off: "1", "x" and "no" are all on.
bool flagSet(const Settings& settings, std::string_view key) {
    const std::string v = settingGet(settings, key);
    return !v.empty() && v != "0";
}

// getline leaves the CR of a CRLF line, and a value set in code may hold a line break. Cutting at
// the first of either keeps each key to one line of the file.
std::string_view cutAtLineEnd(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    return end == std::string_view::npos ? text : text.substr(0, end);
}

}  // namespace

Settings settingsMake(std::string path) {
    Settings s;
    s.path = std::move(path);
    for (const auto& [key, def] : kTable) s.entries.push_back({key, def, def});
    return s;
}

std::string settingGet(const Settings& settings, std::string_view key, std::string_view fallback) {
    const SettingEntry* e = find(settings, key);
    return e ? e->value : std::string(fallback);
}

int settingSet(Settings& settings, std::string_view key, std::string_view value) {
    SettingEntry* e = find(settings, key);
    // An unknown key changes nothing.
    if (!e) return 0;
    value = cutAtLineEnd(value);
    // The cut at the line end comes first, so the 499-character limit counts only the part that
    // stays.
    e->value.assign(value.substr(0, Settings::kValueMax));
    return 1;
}

int settingsLoad(Settings& settings) {
    // Resetting first makes a reload forget values the file no longer holds. When the file cannot
    // be opened, every key keeps its default and 0 is returned.
    for (auto& e : settings.entries) e.value = e.defaultValue;
    std::ifstream in(settings.path, std::ios::binary);
    if (!in) return 0;
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view whole = cutAtLineEnd(line);
        const std::size_t eq = whole.find('=');
        if (eq == std::string_view::npos) continue;
        // The key is everything before the first '=', so "phone=1 2=3" sets phone to "1 2=3". A
        // key that appears twice keeps its last value.
        settingSet(settings, whole.substr(0, eq), whole.substr(eq + 1));
    }
    return 1;
}

int settingsSave(const Settings& settings, std::ostream& err) {
    std::string text;
    for (const auto& e : settings.entries)
        if (e.value != e.defaultValue) text += e.key + '=' + std::string(cutAtLineEnd(e.value)) + '\n';
    const AtomicWriteResult r = writeFileAtomically(settings.path, text);
    if (!r.ok) {
        // createFailed chooses between the two messages, and r.error goes to strerror as an errno
        // value.
        err << (r.createFailed ? "cannot write settings " : "cannot replace settings ") << settings.path << ": "
            << std::strerror(r.error) << "\n";
        return 0;
    }
    return 1;
}

bool debugFlag(const Settings& settings) { return flagSet(settings, "debug"); }
bool armcdtMode(const Settings& settings) { return flagSet(settings, "armcdt"); }

int settingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // from_chars rejects a leading '+', so one is skipped here; "-5" still parses as negative.
    if (i < text.size() && text[i] == '+') ++i;
    int value = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // Trailing text is ignored, so "12ab" gives 12. Text with no digits, or a value out of int
    // range, gives 0.
    return r.ec == std::errc() ? value : 0;
}

SettingsCopies settingsTakeCopies(const Settings& settings) {
    SettingsCopies c;
    const std::string language = settingGet(settings, "language");
    // Only the first letter is kept, so "french" becomes 'f'.
    c.language = language.empty() ? 'e' : language[0];
    c.comText = settingGet(settings, "COM");
    c.baudText = settingGet(settings, "Baud");
    // currentBaud is 0 while Baud is empty.
    c.currentBaud = settingInt(c.baudText);
    c.phoneText = settingGet(settings, "phone");
    c.logMode = settingInt(settingGet(settings, "log"));
    c.targetText = settingGet(settings, "target");
    return c;
}

void settingsPutCopies(Settings& settings, const SettingsCopies& c) {
    // The language goes back into the table as that single letter.
    settingSet(settings, "language", std::string(1, c.language));
    settingSet(settings, "target", c.targetText);
    settingSet(settings, "COM", c.comText);
    settingSet(settings, "phone", c.phoneText);
    settingSet(settings, "Baud", c.baudText);
    // Mode 0 is the default: it is stored as the empty default so that an untouched program
    // leaves an empty file.
    settingSet(settings, "log", c.logMode == 0 ? std::string() : std::to_string(c.logMode));
}

std::string startupBaudText(const std::string& baudText, char modelLetter) {
    if (!baudText.empty()) return baudText;
    // Letters compare by character code, so 'S' and every later code give "115200", while 'E' or
    // 'F' give "9600".
    return modelLetter >= 'S' ? "115200" : "9600";
}

std::pair<int, int> windowSizeFromSettings(const Settings& settings) {
    int w = settingInt(settingGet(settings, "WindowWidth"));
    int h = settingInt(settingGet(settings, "WindowHeight"));
    // The bounds are inclusive, so 200 and 2000 are kept. An empty or non-numeric value reads as 0
    // and falls back.
    if (w < 200 || w > 2000) w = 700;
    if (h < 200 || h > 2000) h = 675;
    return {w, h};
}
