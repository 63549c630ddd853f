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
    if (endsWith(root, "/term")) root.resize(root.size() - 5);
    if (endsWith(root, "/bin")) root.resize(root.size() - 4);
    return root;
}

std::string environmentText(const CompileEnv& stored, std::string_view root) {
    std::string text;
    for (const std::string& def : stored)
        if (!def.empty()) text += def + "\r\n";
    const std::string r(root);
    if (text.find("PATH=") == std::string::npos)
        text += "PATH=" + r + "/firmware/arm/bin:/usr/local/bin:/usr/bin:/bin\r\n";
    if (text.find("ARMCC=") == std::string::npos) text += "ARMCC=\"" + r + "/firmware/arm\"\r\n";
    if (text.find("PIKORACC=") == std::string::npos) text += "PIKORACC=\"" + r + "/firmware/avr\"\r\n";
    return text;
}

CompileEnv splitEnvironment(std::string_view text) {
    CompileEnv env;
    std::size_t at = 0;
    for (std::string& def : env) {
        while (at < text.size() && static_cast<unsigned char>(text[at]) >= 1 &&
               static_cast<unsigned char>(text[at]) <= 32)
            ++at;
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        def = std::string(text.substr(at, end - at));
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
    choice.workDir = slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
    const std::string name = shellWord(slash == std::string::npos ? path : path.substr(slash + 1));
    const std::size_t blank = command.rfind(' ');
    if (blank != std::string_view::npos) choice.command = std::string(command.substr(0, blank)) + ' ' + name;
    else
        choice.command = "make -Bf " + name;
    return choice;
}
