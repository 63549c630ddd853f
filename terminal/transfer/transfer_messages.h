// Small helpers for the transfers' message lines.
// Outside texts (paths, names) go in as details after the catalogue text, never as a format.
#pragma once

#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "core/term_output.h"

// Print the catalogue text of key alone.
void printText(TermOutput& out, const Catalogue& texts, std::string_view key);
// Print "%s %s" of the catalogue text of key and a detail (outside text stays an argument).
void printTextDetail(TermOutput& out, const Catalogue& texts, std::string_view key, std::string_view detail);
