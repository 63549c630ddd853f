// Small helpers for the transfers' message lines.
// Outside texts (paths, names) go in as details after the catalogue text, never as a format.
// Message lines hold at most kMessageLineMax characters: long names are shortened in the middle so
// that what follows them (a count, a kept file, a reason) is still read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "core/term_output.h"

// The longest message line the terminal view shows.
inline constexpr std::size_t kMessageLineMax = 199;

// Print the catalogue text of key alone.
void printText(TermOutput& out, const Catalogue& texts, std::string_view key);
// Print "%s %s" of the catalogue text of key and a detail (outside text stays an argument).
void printTextDetail(TermOutput& out, const Catalogue& texts, std::string_view key, std::string_view detail);

// text itself when it has at most max characters, else its head, "..." and its tail (the tail, which
// holds a file's name and extension, gets the larger share).
std::string shortenMiddle(std::string_view text, std::size_t max);
