// Per-file settings: one text file ("<start folder>/<lower-case program name>.ini") of sections.
// "[vorndata]" holds the window size, "[VornDataDefault]" the settings of files without their
// own, and "[<settings name>]" those of each data file shown (its bare name in the data folder,
// else its full path): one "colN,name,colour,lineStyle,low,high,gridStyle" line per column and
// the plot options. The text functions build, read and replace sections in memory; SettingsStore
// adds the file, written whole through the shared atomic writer, and remembers which file's
// settings were applied so that leaving a file saves them under its own name only.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "columns.h"
#include "datafile.h"

namespace vorn::viewer {

constexpr const char* kDefaultSection = "VornDataDefault";
constexpr int kRecentFiles = 8;
constexpr std::size_t kSettingsTextSize = 5000;

// The settings text of a column list and its options.
std::string settingsText(const ColumnList& columns, const PlotOptions& options);
// Applies a settings text; column lines must come in list order; indexes out of range are clamped.
void applySettingsText(std::string_view text, ColumnList& columns, PlotOptions& options);

// Whether `line` is the header of section `name` (letters in any case, '/' and '\\' equal).
bool isSectionHeader(std::string_view line, std::string_view name);
// The lines of section `name` (each with its newline); false when there is no such section.
bool findSection(std::string_view file, std::string_view name, std::string& text);
// The file with section `name` replaced by `text`, put at the front or at the end.
std::string replaceSection(std::string_view file, std::string_view name, std::string_view text, bool atFront);
// The data files named by sections, newest (last in the file) first, at most eight.
std::vector<std::string> recentNames(std::string_view file, std::string_view lowerName);
// The lines of a section with the line "key=..." replaced by "key=value" (added at the end when
// missing).
std::string withSectionValue(std::string_view sectionText, std::string_view key, std::string_view value);

class SettingsStore {
public:
    SettingsStore(std::string iniPath, std::string lowerName, std::string dataDirectory);

    const std::string& iniPath() const { return iniPath_; }
    std::string sectionName(const std::string& dataPath) const;

    // After a column discovery (any thread): the file's section, else the default section.
    void apply(const std::string& dataPath, ColumnList& columns, PlotOptions& options);
    // The data file whose settings were applied last (its full path).
    std::string appliedPath() const;

    // Saves a file's settings when they are the ones applied to it (erase: an empty section).
    // False with `error` set when the file could not be written; the old file is then unchanged.
    bool saveFile(const std::string& dataPath, const ColumnList& columns, const PlotOptions& options, bool erase,
                  std::string& error);
    bool saveDefault(const ColumnList& columns, const PlotOptions& options, bool erase, std::string& error);
    // The program's own section: the window size and the "key=value" choices kept beside it
    // (language, page orientation); each save keeps the section's other lines.
    bool saveWindowSize(int width, int height, std::string& error);
    bool saveProgramValue(const std::string& key, const std::string& value, std::string& error);
    std::string programValue(const std::string& key) const;
    // Width and height from the program's section, each only within its bounds.
    void loadWindowSize(int& width, int& height) const;
    std::vector<std::string> recentFiles() const;
    // A recent entry as a path: bare names lie in the data folder.
    std::string recentPath(const std::string& name) const;

private:
    std::string readFile() const;
    bool writeSection(const std::string& name, const std::string& text, bool atFront, std::string& error);

    std::string iniPath_, lowerName_, dataDirectory_;
    mutable std::mutex mutex_;
    std::string applied_;
};

}  // namespace vorn::viewer
