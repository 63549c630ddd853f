// What the phone field's text means: the number a modem dials, or the gateway's address and port,
// and the entries of the phone book file. Pure text work, no I/O.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The first word of at least four digits (a word starts at the text's beginning or after a blank),
// up to its first non-digit, at most 100 characters. Nothing when there is none.
std::optional<std::string> phoneNumberExtract(std::string_view text);

// "address port [comment]" for the TCP gateway.
struct PhoneAddress {
    std::string host;
    int port = 0;
};
// Leading blanks are skipped (at most 99 characters are looked at). Text starting with a digit:
// the address is its run of digits and dots, one separator character follows, then the port.
// Text starting with a letter: a host name of letters, digits, '.' and '-', one separator, the
// port. The port is the number that follows (blanks before it and text after it are ignored) and
// must be 1..65535; otherwise nothing (the caller prints the format error).
std::optional<PhoneAddress> phoneAddressParse(std::string_view text);

// The entries of the phone book file: each line cut at its first '#', tabs made blanks, lines
// left empty or all blanks skipped; the rest kept as they are (leading blanks too).
std::vector<std::string> phoneBookEntries(std::string_view fileText);

// The entry to select: the last of the entry that begins with the first entry and the one that
// begins with the phone text (so a saved choice in the list wins). -1 for an empty list.
int phoneListSelection(const std::vector<std::string>& entries, std::string_view phoneText);

// The two comment lines a new phone book file starts with.
inline constexpr const char* kPhoneBookHeader = "# phonenumber comment\n# ip-number port comment\n";
inline constexpr const char* kPhoneBookFileName = "phonebook.txt";
