#include "config/config_origin.h"

#include "config/config_file.h"
#include "config/config_line.h"

void configOriginBoardIdentity(ConfigOrigin& origin, const BoardIdentity& identity, std::uint64_t linkOpenCount) {
    std::lock_guard lock(origin.mutex);
    origin.source = ConfigSource::Board;
    origin.fileTitle.clear();
    origin.madeFor = identity;
    origin.board = identity;
    origin.boardLinkOpen = linkOpenCount;
    origin.listingRead = true;
    resetParametersFromTemplate(origin.listing);
    ++origin.generation;
}

void configOriginBoardLine(ConfigOrigin& origin, std::string_view line) {
    std::lock_guard lock(origin.mutex);
    if (origin.listingRead) parseConfigurationLine(origin.listing, line);
}

void configOriginFileLoaded(ConfigOrigin& origin, const std::string& fileTitle,
                            const std::optional<BoardIdentity>& madeFor) {
    std::lock_guard lock(origin.mutex);
    origin.source = ConfigSource::File;
    origin.fileTitle = fileTitle;
    origin.madeFor = madeFor;
    ++origin.generation;
}

void configOriginCleared(ConfigOrigin& origin) {
    std::lock_guard lock(origin.mutex);
    origin.source = ConfigSource::None;
    origin.fileTitle.clear();
    origin.madeFor.reset();
    ++origin.generation;
}

void configOriginForgetBoard(ConfigOrigin& origin) {
    std::lock_guard lock(origin.mutex);
    origin.board.reset();
    origin.listingRead = false;
    resetParametersFromTemplate(origin.listing);
}

ConfigOriginView configOriginView(const ConfigOrigin& origin, std::uint64_t linkOpenCount) {
    std::lock_guard lock(origin.mutex);
    ConfigOriginView view;
    view.source = origin.source;
    view.fileTitle = origin.fileTitle;
    view.madeFor = origin.madeFor;
    if (origin.board && origin.boardLinkOpen == linkOpenCount) {
        view.board = origin.board;
        view.listingRead = origin.listingRead;
    }
    view.generation = origin.generation;
    return view;
}

bool sameModelAndFirmware(const BoardIdentity& a, const BoardIdentity& b) {
    return a.modelLetter == b.modelLetter && a.firmwareVersion == b.firmwareVersion;
}

std::vector<std::string> configOriginDifferences(const ConfigOrigin& origin,
                                                 const std::vector<std::pair<std::string, std::string>>& items) {
    const TableSnapshot listing = tableSnapshot(origin.listing);
    std::vector<std::string> differing;
    for (const auto& [id, value] : items) {
        const ParameterRecord* listed = nullptr;
        for (const auto& record : listing.records)
            if (record.present && record.id == id) {
                listed = &record;
                break;
            }
        if (!listed || normaliseNumbers(listed->value) != normaliseNumbers(value)) differing.push_back(id);
    }
    return differing;
}
