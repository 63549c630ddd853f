// The board's reading of one received command line: commands joined by ';', and the
// assignment items of a command ("id=value", "id.name=text", "id.type=text"). A macro assignment
// ("m3=...") and a ".name"/".type" item run to the end of the line, ';' and blanks included,
// as the PC sends them on lines of their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn::boardsim {

// Cuts a line into commands at ';', each trimmed of blanks; empty commands are dropped.
std::vector<std::string> splitCommands(std::string_view line);

struct ConfigItem {
    enum class Kind { Value, Name, Type };
    std::string id;
    Kind kind = Kind::Value;
    std::string text;
};

// True when the command's first word holds '=' (an assignment rather than a named command).
bool isAssignment(std::string_view command);

// Reads the blank-separated items of an assignment command. Returns false, with the items read
// so far, at a malformed item: no '=', an empty id or one longer than 6 characters, an id with
// a character other than a letter or digit, or a suffix other than ".name" or ".type".
bool parseItems(std::string_view command, std::vector<ConfigItem>& items);

}  // namespace vorn::boardsim
