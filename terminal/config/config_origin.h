// Where the working table came from, and which board is on the link: what "Download to board" and
// "Erase to Factory Standard" must know before they write to a board.
//
// The table has a source: none (start-up, a model chosen in the Tools menu), a board's listing (an
// identity line the board sent, the items after it) or a file (with the board its header names).
// The board on the link is known by the last identity line it sent since the link was opened; its
// listing (every board line after that identity line) is kept in a table of its own, so that a
// download can say what it would change. The receive thread reports board lines
// (configOriginBoardLine), the GUI thread file loads, model choices and firmware downloads.
// Every change of the table's source counts `generation` up: a download confirmed for one table
// never sends another. All of it is guarded by the struct's mutex; readers take a copy
// (configOriginView) or ask configOriginDifferences.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/board_identity.h"
#include "config/parameter_table.h"

enum class ConfigSource { None, Board, File };

// A copy of the origin for one decision.
struct ConfigOriginView {
    ConfigSource source = ConfigSource::None;
    std::string fileTitle;                 // the file's name (source File)
    std::optional<BoardIdentity> madeFor;  // the board the table was made for, when known
    std::optional<BoardIdentity> board;    // the board on the link, when it identified itself
    bool listingRead = false;              // a listing of that board is kept
    std::uint64_t generation = 0;
    std::string loadedAt;  // "HH:MM" when the table was loaded from a board or a file; empty: not loaded
};

struct ConfigOrigin {
    ConfigOrigin() { listing.fromTemplate = false; }
    ConfigOrigin(const ConfigOrigin&) = delete;
    ConfigOrigin& operator=(const ConfigOrigin&) = delete;

    // --- guarded by mutex ---
    mutable std::mutex mutex;
    ConfigSource source = ConfigSource::None;
    std::string fileTitle;
    std::optional<BoardIdentity> madeFor;
    std::optional<BoardIdentity> board;
    std::uint64_t boardLinkOpen = 0;  // the link's open count when the board identified itself
    bool listingRead = false;
    std::uint64_t generation = 0;
    std::string loadedAt;                    // the time of day of the last load ("HH:MM")
    std::function<std::string()> clockText;  // set before use by tests; empty: the local time
    // The board's last listing (no template: only the ids the board sent). Has its own lock.
    ParameterTable listing;
};

// The board sent an identity line (the table was reset by it): the table's source is now this
// board's listing, and the kept listing starts anew. linkOpenCount: the link's open count now.
void configOriginBoardIdentity(ConfigOrigin& origin, const BoardIdentity& identity, std::uint64_t linkOpenCount);
// Any other board line: goes into the kept listing while the board is known.
void configOriginBoardLine(ConfigOrigin& origin, std::string_view line);
// A configuration file was loaded; madeFor is the board its header names, if any.
void configOriginFileLoaded(ConfigOrigin& origin, const std::string& fileTitle,
                            const std::optional<BoardIdentity>& madeFor);
// The table was reset to nothing loaded (a model chosen in the Tools menu).
void configOriginCleared(ConfigOrigin& origin);
// The board's firmware changed (firmware download): its identity and listing are no longer known.
void configOriginForgetBoard(ConfigOrigin& origin);

// A copy; `board` only when it identified itself since the link was last opened.
ConfigOriginView configOriginView(const ConfigOrigin& origin, std::uint64_t linkOpenCount);

// Whether two identities name the same model and firmware version.
bool sameModelAndFirmware(const BoardIdentity& a, const BoardIdentity& b);

// The items to send (id, value) that differ from the kept listing: values compared as numbers
// where they are numbers; an id the listing lacks counts as differing.
std::vector<std::string> configOriginDifferences(const ConfigOrigin& origin,
                                                 const std::vector<std::pair<std::string, std::string>>& items);
