// VornTerm's user settings: a fixed table of keys with defaults, loaded once at start-up from
// "<product>.ini" (lines "key=value") and written back once at exit, holding only the values that
// differ from their defaults.
//
// Settings is the table; settingGet/settingSet read and change one value; settingsLoad resets and
// reads the file; settingsSave writes it whole through a temporary file. The values other modules
// keep while the program runs (language, port, baud, log mode, ...) travel as SettingsCopies:
// settingsTakeCopies after loading, settingsPutCopies before saving.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SettingEntry {
    std::string key;
    std::string value;
    std::string defaultValue;
};

struct Settings {
    static constexpr std::size_t kValueMax = 499;
    std::vector<SettingEntry> entries;  // table order
    std::string path;                   // the settings file
};

// A table with every key at its default; path is the file that load and save use.
Settings settingsMake(std::string path = {});

// The value of key when it is in the table (even empty), else fallback.
std::string settingGet(const Settings& settings, std::string_view key, std::string_view fallback = {});
// Set key to value (cut at its first CR or LF and to 499 characters). 1 done, 0 unknown key.
int settingSet(Settings& settings, std::string_view key, std::string_view value);

// Reset every value, then read the file: whole lines, split at the first '='; unknown keys and lines
// without '=' are dropped. Returns 1 when the file was read, 0 when it could not be opened.
int settingsLoad(Settings& settings);
// Write every value that differs from its default as "key=value\n" in table order, through a
// temporary file beside the target renamed into place. A failure is reported on err; returns 1/0.
int settingsSave(const Settings& settings, std::ostream& err);

bool debugFlag(const Settings& settings);   // `debug` non-empty and not "0"
bool armcdtMode(const Settings& settings);  // `armcdt` non-empty and not "0"

// The values the program keeps outside the table while it runs. Upload115200 is not among them:
// the Upload tab reads and writes it in the table itself.
struct SettingsCopies {
    char language = 'e';
    std::string comText;
    std::string baudText;
    int currentBaud = 0;
    std::string phoneText;
    int logMode = 0;
    std::string targetText;
};
SettingsCopies settingsTakeCopies(const Settings& settings);
void settingsPutCopies(Settings& settings, const SettingsCopies& copies);

// An integer of a settings text, locale-independent; leading blanks skipped; 0 when none.
int settingInt(std::string_view text);

// The baud text at start-up: unchanged when set, else "115200" for model letter S or later, "9600".
std::string startupBaudText(const std::string& baudText, char modelLetter);

// WindowWidth and WindowHeight as the main window's size: outside 200..2000 (or empty) gives 700 × 675.
std::pair<int, int> windowSizeFromSettings(const Settings& settings);
