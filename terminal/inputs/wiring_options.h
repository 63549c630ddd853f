// The wiring options of the analogue inputs, read from ainputs.txt: for each board model, the
// resistor and jumper settings an input type needs, its mode code, picture, texts and warning.
//
// loadWiringOptions reads the file once at start-up in the user's language; the channel page asks
// for the options of one channel on one model (optionsForChannel), selects one by the user's choice
// or by the type the configuration holds for the channel (selectByChannel), and the configuration
// parser asks for the input type of a value it received (typeForValue: the last option of the
// board's model whose mode matches). The parser fills every empty type that way, so the grid
// (which shows the stored type) and the channel page (which selects by it) always agree.
// Mode codes are compared with modeCodesMatch. All of it is read-only after the load, so any
// thread may ask.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inputs/channel_operation.h"

inline constexpr int kWiringOptionsMax = 100;
inline constexpr int kWiringChannels = 256;

struct WiringOption {
    std::uint32_t boards = 0;              // bit (letter - 'a') per model letter
    int picture = 0;                       // 0 = none
    std::bitset<kWiringChannels> inputs;   // channels the option exists for
    std::string title;                     // at most 99 characters
    std::vector<std::string> otherTitles;  // the same option's titles in the file's other languages
    std::string mode;                      // at most 49
    std::string settings;                  // at most 99
    bool warning = false;                  // from a non-empty `warn` (text at most 49)
    std::string proposal;                  // at most 99
    std::string unit;                      // unit of the real values, at most 9 (empty: none)
    std::string description;               // lines joined with CR LF, below 500 characters
    std::string hidden;                    // lines joined with CR LF, below 300 characters
};

struct WiringOptions {
    std::vector<WiringOption> options;  // file order, each with a title
};

// Reads the file's text in a language ('f', 'd', else English).
WiringOptions parseWiringOptions(std::string_view text, char language);
// Reads the file; a missing or unreadable file gives no options.
WiringOptions loadWiringOptions(const std::string& path, char language);

// The bit a model letter stands for ('2' uses model E's bit); 0 for a character that is no letter.
std::uint32_t boardBit(char modelLetter);

// Channel numbers of an `input` value ("0-7,12"): ranges bounded to 0..255.
std::bitset<kWiringChannels> parseInputChannels(std::string_view text);

// Two mode codes match: same first character; same second character when either is a letter; the
// unsigned numbers that follow equal (no digits count as 0).
bool modeCodesMatch(std::string_view a, std::string_view b);

// Indices of the options offered for a channel on a model, in file order.
std::vector<int> optionsForChannel(const WiringOptions& w, int channel, char modelLetter);

// The option a channel holds, among the listed ones: with a stored type, the option of that title in
// any of the file's languages (a board set up in English shows its options in German too; none when
// no listed option bears it: the page then says so rather than show another one);
// without a type, the first option whose mode matches the value.
std::optional<int> selectByChannel(const WiringOptions& w, const std::vector<int>& listed, std::string_view value,
                                   std::string_view type);

// The parser's type fill: the title of the last option of the model whose mode matches the value;
// empty for none.
std::string typeForValue(const WiringOptions& w, std::string_view value, char modelLetter);

// The unit of an option's real values: its `unit` line, else the unit of its temperature proposal;
// empty when it gives none.
std::string optionUnit(const WiringOption& o);

// What choosing an option proposes for the channel: an operation from "*m+o,d" in its mode, and the
// differential input from ",d=1".
struct OptionProposal {
    std::optional<ChannelOperation> operation;
    std::optional<bool> diff;
};
OptionProposal optionProposal(std::string_view mode);

// An option's mode as a number for the channel page: the type letter, and the range (digits) or
// 1000 + the second letter.
struct OptionMode {
    char letter = 0;
    int range = 0;
};
OptionMode optionMode(std::string_view mode);

// One item of a settings list ("g=10k", "yd=to GND"): code, qualifier (0 when none), value.
struct SettingItem {
    char code = 0;
    char qualifier = 0;
    std::string value;
};
std::vector<SettingItem> parseSettingsList(std::string_view settings);

// Pull kinds of a "y" setting's value: 0 open, 1 to GND, 2 to 5v.
int pullKind(std::string_view value);

// The description text of an option as the page shows it: "mode  settings\r\ndescription", the hidden
// notes in debug mode, the two warning lines when the option warns. Each part keeps its colour role.
struct DescriptionPart {
    enum Role { Plain, Hidden, Warning } role = Plain;
    std::string text;
};
std::vector<DescriptionPart> optionDescription(const WiringOption& o, bool debug, std::string_view warning1,
                                               std::string_view warning2);
