// The compile tab's settings and the texts built from them: the environment box and its nine
// `CompileEnv1..9` definitions, the installation root the defaults point to, and the command line
// rewritten when a make file is chosen.
//
// The environment box holds one definition per line; storing it splits at CR or LF, skips blanks
// and control characters in front of each line and keeps the first nine. A missing PATH, ARMCC or
// PIKORACC definition gets a default under the installation root when the tab is created.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kCompileEnvCount = 9;
using CompileEnv = std::array<std::string, kCompileEnvCount>;

// The installation root: the program's folder with '\' as '/', minus a final "/term" and then a
// final "/bin".
std::string installationRoot(std::string_view programFolder);

// A folder that a definition names and that does not exist.
struct MissingFolder {
    std::string variable;
    std::string folder;
};
using FolderExists = std::function<bool(const std::string& folder)>;

// The box text of the stored definitions (each non-empty one and "\r\n"), with the defaults added
// when "PATH=", "ARMCC=" or "PIKORACC=" occurs nowhere in it. Given folderExists, a default folder
// that does not exist is left out (PATH keeps the system folders, ARMCC and PIKORACC stay empty)
// and listed in missing, so the tab can say where the tools are expected.
std::string environmentText(const CompileEnv& stored, std::string_view root, const FolderExists& folderExists = {},
                            std::vector<MissingFolder>* missing = nullptr);

// The folders the definitions name (a value that is one absolute path, quoted or not, or a PATH
// element) that do not exist: what to name when a build fails.
std::vector<MissingFolder> missingFolders(const CompileEnv& env, const FolderExists& folderExists);

// The nine definitions of a box text (empty ones once the text is used up).
CompileEnv splitEnvironment(std::string_view text);

// The definitions the build gets as its whole environment: the non-empty ones that hold a '='.
std::vector<std::string> environmentDefinitions(const CompileEnv& env);

// A make file was chosen: its folder becomes the working folder and the command line names it.
struct MakeFileChoice {
    std::string workDir;
    std::string command;
};
MakeFileChoice chooseMakeFile(std::string_view command, std::string_view makeFilePath);

// The word as one shell word: itself when it holds only [A-Za-z0-9._+-], else in single quotes.
std::string shellWord(std::string_view word);
