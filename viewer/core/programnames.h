// Names the viewer derives at start: its program name and lower-case name from the executable's
// name (an executable renamed "viewer" calls itself viewer and uses viewer.ini), the data file
// path with quotes removed, its bare file name and its settings name, and the places where the
// manual is looked for.
#pragma once

#include <string>
#include <vector>

namespace vorn::viewer {

constexpr int kViewerVersion = 1301;

struct ProgramNames {
    std::string name = "VornData";
    std::string lowerName = "vorndata";
};

ProgramNames deriveProgramNames(const std::string& executablePath);

// A path given in double quotes loses them (the text up to the next quote is kept).
std::string stripQuotes(const std::string& path);
// The part after the last '/', '\\' or ':'.
std::string bareFileName(const std::string& path);
// The directory part: cut at the last '/' or '\\' (a drive colon keeps the character after it).
std::string directoryOf(const std::string& path);
// The name a file's settings are kept under: the bare name when the file lies in the data
// directory, else the full path.
std::string settingsName(const std::string& path, const std::string& dataDirectory);
// "VornData 1301 log.adc"
std::string windowTitle(const ProgramNames& names, const std::string& settingsName);

// Candidate paths of the manual, in the order they are tried.
std::vector<std::string> manualCandidates(const std::string& executableDirectory);

}  // namespace vorn::viewer
