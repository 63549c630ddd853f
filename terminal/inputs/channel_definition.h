// The channel definition codec: the value of a channel record ("k1*1.5+20,1<100>900,n=Oven,l=0")
// taken apart into the channel page's fields and put together again per board model, plus the
// checks that keep typed names and expressions from breaking the board's command line.
//
// parseChannelDefinition reads what the board or a file gave; composeChannelDefinition writes what
// the page shows, in the model's number forms (model S short numbers, model F "%.8f", models E and 2
// integers). Both are pure: the page calls them, the tests call them with tables of cases.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "inputs/channel_operation.h"

inline constexpr int kStorageAverage = 1;
inline constexpr int kStorageMinimum = 2;
inline constexpr int kStorageMaximum = 4;
inline constexpr std::size_t kDefinitionMax = 99;  // a record value's length

enum class DigitalAlarm { None, WhenZero, WhenOne };

struct ChannelDefinition {
    std::string modeCode;  // as written: a letter, then a letter or digits ("a", "k1", "pt")
    ChannelOperation op;   // cleared when the value has no '*'
    int lowAlarm = 0;      // raw limits, 0 = none
    int highAlarm = 0;
    DigitalAlarm digitalAlarm = DigitalAlarm::None;  // mode d: "<1" / ">1"
    std::optional<std::string> name;                 // model S ",n=": only when the value holds one
    bool diff = false;
    int reference = 0;
    int lcd = 0;
    int storage = kStorageAverage;  // bits of kStorage*; 0 reads as average
    std::string expression;         // mode v ",c="
};

struct BoardKind {
    char model = 'S';  // 'E', 'F', 'S' or '2'
    int firmware = 1404;
};

ChannelDefinition parseChannelDefinition(std::string_view value);

// A channel is in use when its definition holds an input: not empty, not off ("-") nor "z".
bool channelInUse(std::string_view value);

// The mode part the page writes for an input type's mode code: its first character, then its
// second character when that is a letter, else the number after the first character.
std::string composedModeCode(std::string_view modeCode);

// The value (text after "a<n>=") for the page's fields on that board; the mode code is the
// selected input type's, "-" when none is selected.
std::string composeChannelDefinition(const ChannelDefinition& d, const BoardKind& board);

// Model S short number forms: at most 8 significant digits once past the point, trailing zeros
// and point removed. shortNumber(0) is "0"; shortSignedNumber(0) is empty.
std::string shortNumber(double x);
std::string shortSignedNumber(double x);

// The first character that may not go into a name (';', ',', '=', blank, control characters) or an
// expression (';', ',', blank, control characters); nothing when the text is safe.
std::optional<char> unsafeNameCharacter(std::string_view name);
std::optional<char> unsafeExpressionCharacter(std::string_view expression);
// A character as the messages show it: "';'", "blank", "^I".
std::string describeCharacter(char c);
