/*
 * Keeps the record of where the working table came from and of the board on the link; every update
 * takes the origin's mutex. A board identity, a file load and a clear each count generation up,
 * and a board identity also restarts the kept listing, which later board lines fill while
 * listingRead holds. Forgetting the board drops its identity and listing but leaves source and
 * generation alone. Readers get a copy from configOriginView, which hides a board identified under
 * an earlier opening of the link, or compare items against the listing.
 */
#include "config/config_origin.h"

#include <ctime>

#include "config/config_file.h"
#include "config/config_line.h"
#include "platform/c_library.h"

namespace {

// "HH:MM" of the local time now, or of the origin's own clock.
std::string timeOfLoad(const ConfigOrigin& origin) {
    // A set clockText replaces the local time.
    if (origin.clockText) return origin.clockText();
    const std::time_t now = std::time(nullptr);
    const std::tm local = localCalendarTime(now);
    char text[8];
    // Hours 0-23 and minutes 0-59 give "HH:MM", which fits with its terminator in 8 bytes.
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

}  // namespace

void configOriginBoardIdentity(ConfigOrigin& origin, const BoardIdentity& identity, std::uint64_t linkOpenCount) {
    std::lock_guard lock(origin.mutex);
    origin.source = ConfigSource::Board;
    origin.fileTitle.clear();
    origin.madeFor = identity;
    origin.board = identity;
    origin.boardLinkOpen = linkOpenCount;
    origin.listingRead = true;
    origin.loadedAt = timeOfLoad(origin);
    // Reset here so the listing holds only lines received after this identity.
    resetParametersFromTemplate(origin.listing);
    ++origin.generation;
}

void configOriginBoardLine(ConfigOrigin& origin, std::string_view line) {
    std::lock_guard lock(origin.mutex);
    // Lines before the first identity, or after configOriginForgetBoard, are dropped. The origin's
    // mutex is held while the listing takes its own lock.
    if (origin.listingRead) parseConfigurationLine(origin.listing, line);
}

void configOriginFileLoaded(ConfigOrigin& origin, const std::string& fileTitle,
                            const std::optional<BoardIdentity>& madeFor) {
    std::lock_guard lock(origin.mutex);
    origin.source = ConfigSource::File;
    origin.fileTitle = fileTitle;
    // A file load leaves the known board and its listing as they were.
    origin.madeFor = madeFor;
    origin.loadedAt = timeOfLoad(origin);
    ++origin.generation;
}

void configOriginCleared(ConfigOrigin& origin) {
    std::lock_guard lock(origin.mutex);
    origin.source = ConfigSource::None;
    origin.fileTitle.clear();
    origin.madeFor.reset();
    origin.loadedAt.clear();
    ++origin.generation;
}

void configOriginForgetBoard(ConfigOrigin& origin) {
    std::lock_guard lock(origin.mutex);
    origin.board.reset();
    origin.listingRead = false;
    // source and generation stay as they are: the table's source has not changed.
    resetParametersFromTemplate(origin.listing);
}

ConfigOriginView configOriginView(const ConfigOrigin& origin, std::uint64_t linkOpenCount) {
    std::lock_guard lock(origin.mutex);
    ConfigOriginView view;
    view.source = origin.source;
    view.fileTitle = origin.fileTitle;
    view.madeFor = origin.madeFor;
    // A board identified under an earlier link opening is hidden. Callers that read only
    // generation pass 0.
    if (origin.board && origin.boardLinkOpen == linkOpenCount) {
        view.board = origin.board;
        view.listingRead = origin.listingRead;
    }
    view.generation = origin.generation;
    view.loadedAt = origin.loadedAt;
    return view;
}

bool sameModelAndFirmware(const BoardIdentity& a, const BoardIdentity& b) {
    return a.modelLetter == b.modelLetter && a.firmwareVersion == b.firmwareVersion;
}

std::vector<std::string> configOriginDifferences(const ConfigOrigin& origin,
                                                 const std::vector<std::pair<std::string, std::string>>& items) {
    // A copy of the listing, taken under the listing's own lock; the origin's mutex is not held.
    const TableSnapshot listing = tableSnapshot(origin.listing);
    std::vector<std::string> differing;
    for (const auto& [id, value] : items) {
        const ParameterRecord* listed = nullptr;
        for (const auto& record : listing.records)
            if (record.present && record.id == id) {
                listed = &record;
                break;
            }
        // An id with no present record, or whose value differs after normaliseNumbers, counts as
        // differing.
        if (!listed || normaliseNumbers(listed->value) != normaliseNumbers(value)) differing.push_back(id);
    }
    return differing;
}
