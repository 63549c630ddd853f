// Where the phone book file lives: "phonebook.txt" in the program's folder, or, when that folder
// has none (on Linux it is often not writable), in the user's configuration folder
// ($XDG_CONFIG_HOME/<program name>/, else ~/.config/<program name>/).
#pragma once

#include <string>

// The program's folder: the executable's path cut at its last '/' or '\', every '\' made '/'.
std::string programFolderOf(const std::string& executablePath);
// The user's configuration folder for the program, from the environment; empty when unknown.
std::string userConfigFolder(const std::string& programName);

// The file to read: the program folder's when it exists, else the configuration folder's
// (which need not exist).
std::string phoneBookPath(const std::string& programFolder, const std::string& configFolder);

// Make sure the file exists for editing: an existing one (program folder first) is kept;
// otherwise it is created with the two comment lines in the program folder, or, when that fails,
// in the configuration folder (created as needed). Returns the path, or empty with the error(s)
// naming each path tried in *error.
std::string phoneBookEnsure(const std::string& programFolder, const std::string& configFolder, std::string* error);

// The whole file, or empty when it cannot be read.
std::string phoneBookRead(const std::string& path);
