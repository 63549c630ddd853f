// Where a program finds the files it ships with, and what it says about itself.
//
// A program run from its build folder (or from a folder it was copied into) keeps its data files
// beside itself; an installed program (PREFIX/bin/NAME) finds them in PREFIX/share/vornlog/.
// dataFileCandidates lists both places in that order and findDataFile picks the first that exists.
// suiteVersion is the version of the whole suite, set by the build; answerInfoOption answers the
// "--help" and "--version" words every program understands as its first argument.
// programFileName, canRunProgram and currentFolder name programs and folders the way the system
// does (program_folder_linux.cpp, win/program_folder_win.cpp).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The folder of the running executable (from /proc/self/exe), without a trailing '/'; "." when
// it cannot be read.
std::string executableFolder();

// The file name of the suite's program called name: "VornData" on Linux, "VornData.exe" on Windows.
std::string programFileName(const std::string& name);

// True when path is a program this process may start (execute permission on Linux, a file on
// Windows).
bool canRunProgram(const std::string& path);

// The current working folder (UTF-8, '/' separators); "." when it cannot be read.
std::string currentFolder();

// The folder under which a user's programs keep their settings: $XDG_CONFIG_HOME, else
// $HOME/.config on Linux; %APPDATA% on Windows ('/' separators). Empty when the environment
// names none.
std::string userConfigBase();

// "<folder>/<name>" then "<folder>/../share/vornlog/<name>".
std::vector<std::string> dataFileCandidates(const std::string& programFolder, const std::string& name);

// The first candidate that exists; the first candidate (beside the program) when none does, so a
// message about the missing file names the place it is looked for first.
std::string findDataFile(const std::string& programFolder, const std::string& name);

// The suite's version, e.g. "1.404".
const char* suiteVersion();

// When args[1] is "--version" ("NAME VERSION") or "--help" (help as given) this writes the answer
// to out and returns 1; otherwise 0. args[0] is the program name as started.
int answerInfoOption(const std::vector<std::string>& args, const std::string& programName, const std::string& help,
                     std::FILE* out);
