// Configuration text files: save the table to a file, load a file into it, compare a file with it.
//
// A file is a header comment ("# Configuration <target> <date>"), one "id=value" line per present,
// non-statistics record in table order, then for the channels a0.. a ".name" line where the
// description differs from the template and, below model S, a ".type" line where a type is set.
// Files are written whole to a temporary file beside the target and renamed into place. Lines are
// read whole (a tail beyond the line limit is dropped, never taken for a new line). Messages go to
// the terminal output in the catalogue's language; the file dialogs are the GUI's business.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "config/config_line.h"
#include "config/parameter_table.h"
#include "core/catalogue.h"
#include "core/term_output.h"

// Numbers compared as decimal numbers: every run of digits (with an optional fraction and
// exponent) is rewritten as "%.6f"; everything else is copied. At most 998 characters.
std::string normaliseNumbers(std::string_view text);

// The path with ".txt" added when its file name (not its folder) has no extension.
std::string withTxtExtension(const std::string& path);
// The file name part of a path.
std::string fileTitle(const std::string& path);

// "# Configuration <target> 09Apr2014 21:54:30" (no line end).
std::string configFileHeader(std::string_view targetText, const std::tm& localTime);
// The target text a header line names ("VornLog F v1404"), without its date and time; empty when
// the line is no such header.
std::string configFileHeaderTarget(std::string_view line);
// The whole file text for a table snapshot, header first.
std::string configFileText(const TableSnapshot& snapshot, char language, const std::tm& localTime);

// Writes text to path through a temporary file in the same folder renamed into place.
// On failure returns false with a reason in error, and the target is left as it was.
bool writeFileReplacing(const std::string& path, std::string_view text, std::string& error);

// Reads a text file line by line, each line at most maxLine characters (the tail is dropped);
// calls onLine for each. Returns false when the file cannot be opened.
bool readFileLines(const std::string& path, std::size_t maxLine,
                   const std::function<void(std::string_view line)>& onLine);

// Save: "No configuration loaded" when nothing is present; else writes the file (adding ".txt")
// and prints "Saved config to <path>". Returns 1 on success, 0 otherwise. savedPath gets the path.
int saveConfigurationFile(const ParameterTable& table, const std::string& chosenPath, TermOutput& out,
                          const Catalogue& texts, std::string* savedPath = nullptr);

// Load: reads the file line by line into a scratch table reset from the template and copies it
// over the table once the read succeeded. A file that cannot be read, or that holds no
// configuration line, changes nothing and says so. Prints "Loaded config from <title>" on success.
// Returns 1 on success, 0 otherwise. headerTarget gets the target text of the file's header line.
int loadConfigurationFile(ParameterTable& table, const std::string& path, TermOutput& out, const Catalogue& texts,
                          const ConfigLineHooks* hooks = nullptr, bool* newChannel = nullptr,
                          std::string* headerTarget = nullptr);

// Compare: prints each difference and "Compare <title>: <n> errors". Returns the number of
// differences, or -1 when nothing is loaded or the file cannot be opened.
int compareConfigurationFile(const ParameterTable& table, const std::string& path, TermOutput& out,
                             const Catalogue& texts);
