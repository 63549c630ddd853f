// The tables behind the catalogue's look-ups. VornTerm's texts and the texts of VornData and
// glyphwin live in separate tables (separate files, so each program's texts grow on their own);
// msgLookup and catalogueKeys search both, VornTerm's first. Each table is a list of entries
// "<key><language letter>_<text>" ended by an empty entry.
#pragma once

#include <string_view>
#include <vector>

namespace catalogue_tables {

// VornTerm's table; its first two entries are English-only head entries, nobody's key.
extern const char* const kTermEntries[];
inline constexpr int kTermHeadEntries = 2;

// VornData's and glyphwin's table: keys "Vd..." and "Gw...", every key in all three languages.
extern const char* const kViewerEntries[];

}  // namespace catalogue_tables

// The keys of one table in table order, each once.
std::vector<std::string_view> catalogueTableKeys(const char* const* entries);
