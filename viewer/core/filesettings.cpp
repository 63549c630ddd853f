/*
 * Keeps plot settings in an INI-style text file with one section per data file, a default section
 * and a section for the program itself. Column settings are lines
 * "col<field>,name,colour,style,low,high,grid" plus option lines, written by settingsText and read
 * back by applySettingsText. SettingsStore holds a mutex around every file access, re-reads the
 * whole file each time, and rewrites it atomically through replaceSection. It remembers which data
 * file it last applied, so settings are only saved under the name of the file they were loaded
 * for.
 */
#include "filesettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fields.h"
#include "platform/atomic_file.h"
#include "plotmodel.h"
#include "programnames.h"
#include "texts.h"

namespace vorn::viewer {
namespace {

// Lines of a text, each without its end.
std::vector<std::string_view> splitLines(std::string_view text) {
    // Each '\r' before a line end is removed, and a final newline adds no empty line. Example:
    // "a\r\nb\n" gives "a" and "b".
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Compares without case and with '\\' equal to '/', so a section written for "Data\\Log" is found
// as "data/log".
bool sameChar(char a, char b) {
    if (a == '\\') a = '/';
    if (b == '\\') b = '/';
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Text that does not start with a number gives 0; the copy gives atoi the terminated string it
// needs.
int toInt(std::string_view s) { return std::atoi(std::string(s).c_str()); }

// A name in a column line: no item separator, no line end.
std::string cleanName(std::string_view name) {
    // Names are cut to kMaxNameLength and commas become '_', because a column line is split at
    // commas: "a,b" is saved as "a_b".
    std::string s(name.substr(0, kMaxNameLength));
    for (char& c : s)
        if (c == ',' || c == '\n' || c == '\r') c = '_';
    return s;
}

bool hasLineEnd(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string settingsText(const ColumnList& columns, const PlotOptions& o) {
    std::string text;
    for (const ColumnRecord& c : columns) {
        // Stops adding columns once less than 200 characters are left under kSettingsTextSize; min
        // keeps the unsigned subtraction from wrapping when the text is already longer.
        if (kSettingsTextSize - std::min(kSettingsTextSize, text.size()) < 200) break;
        text += "col" + std::to_string(c.fieldIndex) + "," + cleanName(c.name) + "," + std::to_string(c.colour) + "," +
                std::to_string(c.lineStyle) + "," + formatFixed(c.low, c.decimals) + "," +
                formatFixed(c.high, c.decimals) + "," + std::to_string(c.gridStyle) + "\n";
    }
    // Options are written only when they differ from 0, or from 0 for y1y, so a default option
    // adds no line.
    if (o.y1y == 1) text += "y1y=1\n";
    if (o.vlines != 0) text += "vlines=" + std::to_string(o.vlines) + "\n";
    if (o.background != 0) text += "background=" + std::to_string(o.background) + "\n";
    return text;
}

void applySettingsText(std::string_view text, ColumnList& columns, PlotOptions& o) {
    std::size_t next = 0;
    for (std::string_view line : splitLines(text)) {
        // A col line applies to the column at `next` only when its field index matches. A line
        // that does not match is skipped without moving on, so columns on fields 2 and 4 with
        // lines col2, col3, col4 take col2 and col4.
        if (line.substr(0, 3) == "col") {
            if (next >= columns.size()) continue;
            ColumnRecord& c = columns[next];
            std::vector<std::string_view> items;
            std::string_view rest = line;
            while (true) {
                std::size_t comma = rest.find(',');
                items.push_back(rest.substr(0, comma));
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
            // items always holds at least one element, and the line starts with "col", so
            // substr(3) is in range.
            if (toInt(items[0].substr(3)) != c.fieldIndex) continue;
            if (items.size() > 1) c.name = std::string(items[1].substr(0, kMaxNameLength));
            if (items.size() > 2) c.colour = std::clamp(toInt(items[2]), 0, kColourCount - 1);
            if (items.size() > 3) c.lineStyle = std::clamp(toInt(items[3]), 0, 9);
            double v = 0;
            // Bounds use readValue with a tab separator, so a decimal comma could act as the
            // point; no comma reaches here, since items were split at commas.
            if (items.size() > 4 && readValue(items[4], '\t', v)) c.low = v;
            if (items.size() > 5 && readValue(items[5], '\t', v)) c.high = v;
            if (items.size() > 6) c.gridStyle = std::clamp(toInt(items[6]), 0, 5);
            // The scale is recomputed from the new low and high.
            updateScale(c);
            ++next;
        } else if (line.substr(0, 4) == "y1y=") {
            int v = toInt(line.substr(4));
            // An invalid y1y leaves the option as it was, while an invalid vlines or background
            // resets to 0.
            if (v == 0 || v == 1) o.y1y = v;
        } else if (line.substr(0, 7) == "vlines=") {
            int v = toInt(line.substr(7));
            o.vlines = (v >= 0 && v <= 5) ? v : 0;
        } else if (line.substr(0, 11) == "background=") {
            int v = toInt(line.substr(11));
            o.background = (v >= 0 && v <= 15) ? v : 0;
        }
    }
}

bool isSectionHeader(std::string_view line, std::string_view name) {
    // The size check makes line[name.size() + 1] valid. Only the bracketed prefix is compared, so
    // text after the ']' is ignored.
    if (line.size() < name.size() + 2 || line[0] != '[' || line[name.size() + 1] != ']') return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (!sameChar(line[i + 1], name[i])) return false;
    return true;
}

// Collects the lines after the first matching header up to the next line starting with '['. It
// stops early where the text would reach kSettingsTextSize. Found is true even for an empty
// section, and later sections with the same name are not read.
bool findSection(std::string_view file, std::string_view name, std::string& text) {
    text.clear();
    bool in = false, found = false;
    for (std::string_view line : splitLines(file)) {
        if (in) {
            if (!line.empty() && line[0] == '[') break;
            if (text.size() + line.size() + 1 >= kSettingsTextSize) break;
            text.append(line);
            text += '\n';
        } else if (isSectionHeader(line, name)) {
            in = found = true;
        }
    }
    return found;
}

// Drops every section with this name, duplicates included, and puts the new one at the front or
// the end; all other lines are kept with '\n' endings and no '\r'. Empty text leaves a header with
// no lines.
std::string replaceSection(std::string_view file, std::string_view name, std::string_view text, bool atFront) {
    std::string section = "[" + std::string(name) + "]\n" + std::string(text);
    if (!section.empty() && section.back() != '\n') section += '\n';
    std::string out;
    if (atFront) out = section;
    bool skipping = false;
    for (std::string_view line : splitLines(file)) {
        if (!line.empty() && line[0] == '[') skipping = isSectionHeader(line, name);
        if (skipping) continue;
        out.append(line);
        out += '\n';
    }
    if (!atFront) out += section;
    return out;
}

// Names of sections whose header starts with a letter, digit or slash, leaving out the program and
// default sections. A repeated name keeps only its last place, and the result runs newest first,
// at most kRecentFiles. Since data sections are written at the end, the file saved last comes
// first.
std::vector<std::string> recentNames(std::string_view file, std::string_view lowerName) {
    std::vector<std::string> all;
    for (std::string_view line : splitLines(file)) {
        if (line.size() < 3 || line[0] != '[') continue;
        const unsigned char c = static_cast<unsigned char>(line[1]);
        if (!(std::isalnum(c) || c == '/' || c == '\\')) continue;
        std::size_t close = line.rfind(']');
        if (close == std::string_view::npos || close < 2) continue;
        std::string name(line.substr(1, close - 1));
        // Going through isSectionHeader makes these exclusions ignore case and slash direction.
        if (isSectionHeader("[" + name + "]", lowerName) || isSectionHeader("[" + name + "]", kDefaultSection))
            continue;
        all.erase(std::remove(all.begin(), all.end(), name), all.end());
        all.push_back(name);
    }
    std::vector<std::string> out;
    for (auto it = all.rbegin(); it != all.rend() && int(out.size()) < kRecentFiles; ++it) out.push_back(*it);
    return out;
}

SettingsStore::SettingsStore(std::string iniPath, std::string lowerName, std::string dataDirectory)
    : iniPath_(std::move(iniPath)), lowerName_(std::move(lowerName)), dataDirectory_(std::move(dataDirectory)) {}

std::string SettingsStore::sectionName(const std::string& dataPath) const {
    return settingsName(dataPath, dataDirectory_);
}

// A file that cannot be opened reads as empty text.
std::string SettingsStore::readFile() const {
    std::ifstream in(iniPath_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void SettingsStore::apply(const std::string& dataPath, ColumnList& columns, PlotOptions& options) {
    std::lock_guard lock(mutex_);
    applied_ = dataPath;
    const std::string file = readFile();
    std::string text;
    const std::string name = sectionName(dataPath);
    // A name containing a line end, or with no section, falls back to the default section. If that
    // is missing too the text is empty and nothing changes.
    if (hasLineEnd(name) || !findSection(file, name, text)) findSection(file, kDefaultSection, text);
    applySettingsText(text, columns, options);
}

std::string SettingsStore::appliedPath() const {
    std::lock_guard lock(mutex_);
    return applied_;
}

// The caller must hold mutex_. The whole file is read, the section replaced in memory, and the
// result written in one atomic step.
bool SettingsStore::writeSection(const std::string& name, const std::string& text, bool atFront, std::string& error) {
    // A settings file that exists but cannot be read is never replaced by a shorter one.
    std::error_code ec;
    if (std::filesystem::exists(iniPath_, ec) && !std::ifstream(iniPath_, std::ios::binary)) {
        error = vdText("VdErrRead") + " " + iniPath_;
        return false;
    }
    const std::string old = readFile();
    AtomicWriteResult r = writeFileAtomically(iniPath_, replaceSection(old, name, text, atFront));
    if (!r.ok) {
        error = vdText("VdErrWrite") + " " + iniPath_ + ": " + std::strerror(r.error);
        return false;
    }
    return true;
}

bool SettingsStore::saveFile(const std::string& dataPath, const ColumnList& columns, const PlotOptions& options,
                             bool erase, std::string& error) {
    std::lock_guard lock(mutex_);
    // Only the settings applied to this very file are saved under its name.
    if (dataPath.empty() || dataPath != applied_) return true;
    const std::string name = sectionName(dataPath);
    if (hasLineEnd(name)) return true;  // no section can name it
    const std::string text = erase ? std::string() : settingsText(columns, options);
    // With no columns and default options there is nothing to save. An erase writes the header
    // alone, which apply still finds, so the default section is not used for that file afterwards.
    if (!erase && text.empty()) return true;
    return writeSection(name, text, false, error);
}

bool SettingsStore::saveDefault(const ColumnList& columns, const PlotOptions& options, bool erase, std::string& error) {
    std::lock_guard lock(mutex_);
    return writeSection(kDefaultSection, erase ? std::string() : settingsText(columns, options), false, error);
}

// Replaces the first "key=" line, drops later ones and appends the pair when none is found. The
// '=' must follow the key directly, so "widthx=" is not a width. Example: "width=800\nx=1\n" with
// 900 gives "width=900\nx=1\n".
std::string withSectionValue(std::string_view sectionText, std::string_view key, std::string_view value) {
    std::string out;
    bool placed = false;
    std::size_t from = 0;
    while (from < sectionText.size()) {
        std::size_t end = sectionText.find('\n', from);
        end = end == std::string_view::npos ? sectionText.size() : end + 1;
        const std::string_view line = sectionText.substr(from, end - from);
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
            if (!placed) out += std::string(key) + "=" + std::string(value) + "\n";
            placed = true;
        } else {
            out += line;
            // The line is never empty here, because from < size, so back() is valid.
            if (out.back() != '\n') out += '\n';
        }
        from = end;
    }
    if (!placed) out += std::string(key) + "=" + std::string(value) + "\n";
    return out;
}

bool SettingsStore::saveWindowSize(int width, int height, std::string& error) {
    std::lock_guard lock(mutex_);
    std::string text;
    findSection(readFile(), lowerName_, text);
    // The program section is written at the front of the file, apart from the data file sections
    // that recentNames lists.
    text = withSectionValue(withSectionValue(text, "width", std::to_string(width)), "height", std::to_string(height));
    return writeSection(lowerName_, text, true, error);
}

bool SettingsStore::saveProgramValue(const std::string& key, const std::string& value, std::string& error) {
    std::lock_guard lock(mutex_);
    std::string text;
    findSection(readFile(), lowerName_, text);
    return writeSection(lowerName_, withSectionValue(text, key, value), true, error);
}

std::string SettingsStore::programValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    std::string text;
    if (!findSection(readFile(), lowerName_, text)) return {};
    std::string value;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(from, end - from);
        // When a key appears more than once the last line wins; trailing '\r' and spaces are
        // trimmed afterwards.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=')
            value = line.substr(key.size() + 1);
        from = end + 1;
    }
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    return value;
}

void SettingsStore::loadWindowSize(int& width, int& height) const {
    std::lock_guard lock(mutex_);
    std::string text;
    if (!findSection(readFile(), lowerName_, text)) return;
    // Only widths 201 to 2999 and heights 201 to 1999 are taken; otherwise the caller's value
    // stays.
    if (std::size_t p = text.find("width="); p != std::string::npos) {
        int w = std::atoi(text.c_str() + p + 6);
        if (w > 200 && w < 3000) width = w;
    }
    if (std::size_t p = text.find("height="); p != std::string::npos) {
        int h = std::atoi(text.c_str() + p + 7);
        if (h > 200 && h < 2000) height = h;
    }
}

std::vector<std::string> SettingsStore::recentFiles() const {
    std::lock_guard lock(mutex_);
    return recentNames(readFile(), lowerName_);
}

std::string SettingsStore::recentPath(const std::string& name) const {
    // A name starting with a slash or containing ':' is returned unchanged; any other is joined to
    // the data directory. No lock is taken, since only dataDirectory_ is read, and it is set once
    // in the constructor.
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return name;
    return dataDirectory_ + "/" + name;
}

}  // namespace vorn::viewer
