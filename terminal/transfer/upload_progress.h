// What the Upload tab says about a running upload: bytes received, rate and elapsed time, and,
// when the board's size of the file is known, the share done and the time left.
//
// The size is known only from a card listing that went by in the terminal before the upload (a
// line naming the file, in the card's "NAME EXT" or "name.ext" form, followed by a number); a
// board whose listing reads otherwise simply gives no percentage. Numbers are formatted without
// the user's locale. Pure functions: the upload state feeds them, tests call them directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogue.h"

// The size a card listing line gives for fileName (letter case ignored), or nothing.
std::optional<std::uint64_t> cardListingSize(std::string_view line, std::string_view fileName);

// "950 B", "12.3 kB", "4.56 MB" (1 kB = 1000 bytes).
std::string byteCountText(std::uint64_t bytes);
// "0:07", "12:34", "1:02:03".
std::string durationText(std::int64_t ms);

// The progress line: MUprogress without a known total, MUprogressOf with one.
std::string uploadProgressText(const Catalogue& texts, std::uint64_t bytes, std::int64_t elapsedMs,
                               std::optional<std::uint64_t> total);
