/*
 * Reads a received command line: splitCommands cuts it at ';' into trimmed commands, except that a
 * macro assignment or a ".name"/".type" item takes the whole rest of the line. isAssignment tells
 * assignment commands from named ones, and parseItems then reads their items one by one, stopping
 * at the first malformed one with the earlier items kept.
 */
#include "command_line.h"

namespace vorn::boardsim {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdChar(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// True when the text starts with an item that runs to the end of the line: a macro
// assignment "m<digits>=" or an "id.name=" / "id.type=" item.
bool runsToLineEnd(std::string_view s) {
    // Only the first '=' counts; the text before it is the candidate key.
    std::size_t eq = s.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view key = s.substr(0, eq);
    // A blank before '=' means the line starts with a named command, as in "a 3,200=x".
    if (key.find(' ') != std::string_view::npos) return false;
    // "m12=" runs to the end; "m1a=" and "mx=" do not.
    if (key.size() >= 2 && key[0] == 'm' && isDigit(key[1])) {
        for (char c : key.substr(1))
            if (!isDigit(c)) return false;
        return true;
    }
    std::size_t dot = key.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view suffix = key.substr(dot + 1);
    return suffix == "name" || suffix == "type";
}

}  // namespace

std::vector<std::string> splitCommands(std::string_view line) {
    std::vector<std::string> commands;
    while (!line.empty()) {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        // In "a1=5; m3=x;y" the first command ends at ';', then "m3=x;y" is taken whole, ';'
        // included.
        if (runsToLineEnd(line)) {
            std::string_view c = trim(line);
            if (!c.empty()) commands.emplace_back(c);
            break;
        }
        std::size_t semi = line.find(';');
        // With no ';' the substring runs to the end, so the last command is taken whole.
        std::string_view c = trim(line.substr(0, semi));
        if (!c.empty()) commands.emplace_back(c);
        if (semi == std::string_view::npos) break;
        line.remove_prefix(semi + 1);
    }
    return commands;
}

bool isAssignment(std::string_view command) {
    std::size_t blank = command.find(' ');
    std::size_t eq = command.find('=');
    // "a1=5 a2=6" is an assignment; "a 3=x" is not, since the blank comes first, nor is "=5",
    // whose key is empty.
    return eq != std::string_view::npos && eq > 0 && (blank == std::string_view::npos || eq < blank);
}

bool parseItems(std::string_view command, std::vector<ConfigItem>& items) {
    std::string_view rest = command;
    for (;;) {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        if (rest.empty()) return true;
        std::size_t eq = rest.find('=');
        // A word with no '=' fails the command; items read before it stay in the vector.
        if (eq == std::string_view::npos) return false;
        std::string_view key = rest.substr(0, eq);
        ConfigItem item;
        std::size_t dot = key.find('.');
        if (dot != std::string_view::npos) {
            std::string_view suffix = key.substr(dot + 1);
            if (suffix == "name") item.kind = ConfigItem::Kind::Name;
            else if (suffix == "type")
                item.kind = ConfigItem::Kind::Type;
            else
                return false;
            key = key.substr(0, dot);
        }
        // The id, with any ".name"/".type" removed, must be 1 to 6 letters or digits: "a3.name"
        // gives "a3".
        if (key.empty() || key.size() > 6) return false;
        for (char c : key)
            if (!isIdChar(c)) return false;
        item.id = std::string(key);
        rest.remove_prefix(eq + 1);
        bool macro = key.size() >= 2 && key[0] == 'm' && isDigit(key[1]);
        // A macro or name/type item takes the trimmed rest of the command and ends the loop; a
        // plain value ends at the next blank or tab. "a1=5 a2.name=Oven room" gives "5" and "Oven
        // room".
        if (macro || item.kind != ConfigItem::Kind::Value) {
            item.text = std::string(trim(rest));
            rest = {};
        } else {
            std::size_t blank = rest.find_first_of(" \t");
            item.text = std::string(rest.substr(0, blank));
            // The blank is left in place; the loop's next pass strips it.
            rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank);
        }
        items.push_back(std::move(item));
    }
}

}  // namespace vorn::boardsim
