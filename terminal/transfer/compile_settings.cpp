/*
 * Builds the compile tab's texts from its settings. installationRoot gives the folder the defaults
 * point to, and environmentText turns the nine stored definitions into the box text.
 * splitEnvironment stores the box back into the nine slots; environmentDefinitions picks what the
 * build gets; and missingFolders names folders that do not exist. chooseMakeFile rewrites the
 * working folder and command line, quoting the file name through shellWord.
 */
#include "transfer/compile_settings.h"

#include <algorithm>

namespace {

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::string installationRoot(std::string_view programFolder) {
    std::string root(programFolder);
    std::replace(root.begin(), root.end(), '\\', '/');
    // "/term" is removed before "/bin", so "/opt/vorn/bin/term" loses both. "/x/term/bin" loses
    // only "/bin", which gives "/x/term".
    if (endsWith(root, "/term")) root.resize(root.size() - 5);
    if (endsWith(root, "/bin")) root.resize(root.size() - 4);
    return root;
}

std::string environmentText(const CompileEnv& stored, std::string_view root, const FolderExists& folderExists,
                            std::vector<MissingFolder>* missing) {
    std::string text;
    for (const std::string& def : stored)
        if (!def.empty()) text += def + "\r\n";
    const std::string r(root);
    // A default folder is written only where it exists (always, without a check).
    auto present = [&](const char* variable, const std::string& folder) {
        if (!folderExists || folderExists(folder)) return true;
        if (missing) missing->push_back({variable, folder});
        return false;
    };
    // The search runs over the whole text, so any name ending in PATH, such as "LIBPATH=/l", also
    // keeps this default away.
    if (text.find("PATH=") == std::string::npos) {
        const std::string tools = r + "/firmware/arm/bin";
        // When the tools folder is missing, only the system folders remain:
        // "PATH=/usr/local/bin:/usr/bin:/bin".
        text += "PATH=" + (present("PATH", tools) ? tools + ":" : std::string()) + "/usr/local/bin:/usr/bin:/bin\r\n";
    }
    if (text.find("ARMCC=") == std::string::npos) {
        const std::string folder = r + "/firmware/arm";
        text += present("ARMCC", folder) ? "ARMCC=\"" + folder + "\"\r\n" : std::string("ARMCC=\r\n");
    }
    if (text.find("PIKORACC=") == std::string::npos) {
        const std::string folder = r + "/firmware/avr";
        text += present("PIKORACC", folder) ? "PIKORACC=\"" + folder + "\"\r\n" : std::string("PIKORACC=\r\n");
    }
    return text;
}

std::vector<MissingFolder> missingFolders(const CompileEnv& env, const FolderExists& folderExists) {
    std::vector<MissingFolder> missing;
    if (!folderExists) return missing;
    for (const std::string& def : env) {
        const std::size_t eq = def.find('=');
        // A line without '=', or with '=' first, names no variable and is skipped.
        if (eq == std::string::npos || eq == 0) continue;
        const std::string variable = def.substr(0, eq);
        std::string value = def.substr(eq + 1);
        // Surrounding quotes are removed only when both ends have one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (variable == "PATH") {
            // The system folders the default adds are no fault when a desktop lacks one.
            std::size_t at = 0;
            // Using <= keeps the last element, which has no ':' after it. For
            // "/home/me/tools:/gone/bin:/usr/bin:/bin", only "/gone/bin" can be named: empty
            // elements and the three system folders are never checked.
            while (at <= value.size()) {
                const std::size_t end = std::min(value.find(':', at), value.size());
                const std::string folder = value.substr(at, end - at);
                const bool system = folder == "/usr/local/bin" || folder == "/usr/bin" || folder == "/bin";
                if (!folder.empty() && !system && !folderExists(folder)) missing.push_back({variable, folder});
                at = end + 1;
            }
        } else if (!value.empty() && value.front() == '/' && value.find(':') == std::string::npos &&
                   !folderExists(value)) {
            missing.push_back({variable, value});
        }
    }
    return missing;
}

CompileEnv splitEnvironment(std::string_view text) {
    CompileEnv env;
    std::size_t at = 0;
    for (std::string& def : env) {
        // Bytes 1..32, which include space, tab, CR and LF, are skipped. This consumes the break
        // ending the previous line together with any blank lines and leading blanks. For "A=1\r\n
        // B=2", the second slot gets "B=2". Trailing blanks stay in the definition.
        while (at < text.size() && static_cast<unsigned char>(text[at]) >= 1 &&
               static_cast<unsigned char>(text[at]) <= 32)
            ++at;
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        def = std::string(text.substr(at, end - at));
        // at stops on the CR or LF, so the next slot's skip consumes it. Once the text is used up,
        // the remaining slots get "".
        at = end;
    }
    return env;
}

std::vector<std::string> environmentDefinitions(const CompileEnv& env) {
    std::vector<std::string> defs;
    for (const std::string& def : env) {
        const std::size_t eq = def.find('=');
        if (eq != std::string::npos && eq > 0) defs.push_back(def);
    }
    return defs;
}

std::string shellWord(std::string_view word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '+' || c == '-';
    });
    if (plain) return std::string(word);
    std::string quoted = "'";
    for (char c : word) {
        // A quote inside the word closes the quoting, adds an escaped quote and reopens:
        // "it's.mak" becomes 'it'\''s.mak'. An empty word becomes ''.
        if (c == '\'') quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

MakeFileChoice chooseMakeFile(std::string_view command, std::string_view makeFilePath) {
    std::string path(makeFilePath);
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::size_t slash = path.rfind('/');
    MakeFileChoice choice;
    // A file with no slash gives an empty working folder. A file directly under the root, as in
    // "/top.mak", gives "/".
    choice.workDir = slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
    const std::string name = shellWord(slash == std::string::npos ? path : path.substr(slash + 1));
    const std::size_t blank = command.rfind(' ');
    // Only the text after the last space is replaced. "make -f old.mak" keeps "make -f" and gets
    // the new name. A command with no space, such as "build" or "", becomes "make -Bf" and the
    // name.
    if (blank != std::string_view::npos) choice.command = std::string(command.substr(0, blank)) + ' ' + name;
    else
        choice.command = "make -Bf " + name;
    return choice;
}
