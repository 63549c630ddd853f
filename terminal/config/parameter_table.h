// The parameter table: VornTerm's mirror of the board's configuration, 998 records in template
// order, with the board identity that decides per-model availability and the set of analogue
// channels that have a tab on the Inputs page.
//
// The receive thread writes the table (configuration lines, identity lines), the GUI thread reads
// it and commits grid edits into it, the transfer thread reads it for a download. Every operation
// here takes the table's mutex for its whole work, so no reader ever sees a record half written;
// readers that need many records at once take a TableSnapshot (a consistent copy).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "config/board_identity.h"
#include "config/model_rules.h"
#include "config/parameter_template.h"

inline constexpr std::size_t kTextFieldMax = 99;  // value, type and description
inline constexpr std::size_t kIdMax = 6;
inline constexpr int kChannelCount = 256;

struct ParameterRecord {
    std::uint32_t rowControlId = 0;  // first control id of the record's grid row; 0 = no row
    std::string value;               // at most 99 characters
    std::string type;                // channels: input type; else empty
    std::uint32_t present = 0;       // 1 once received, loaded, typed or set
    std::uint32_t availableE = 0;
    std::uint32_t availableF = 0;
    std::uint32_t availableS = 0;
    std::uint32_t statistics = 0;  // bit 0: statistics counter (never saved, compared, sent)
    std::string id;                // at most 6 characters; empty = free record
    std::string description;       // at most 99 characters
};

using ChannelPresence = std::bitset<kChannelCount>;
using ParameterRecords = std::array<ParameterRecord, kParameterCount>;

// A consistent copy of the table taken under its lock.
struct TableSnapshot {
    ParameterRecords records;
    BoardIdentity identity;
    ChannelPresence channels;
    std::uint64_t identityGeneration = 0;
    char language = 'e';
};

struct ParameterTable {
    // False for the scratch table of a compare: resets leave all records empty.
    bool fromTemplate = true;

    // --- guarded by mutex ---
    mutable std::mutex mutex;
    char language = 'e';  // template language letter ('f' French, else English)
    ParameterRecords records;
    BoardIdentity identity;
    ChannelPresence channels;
    std::uint64_t identityGeneration = 0;  // counts accepted identities
    std::uint64_t changeCount = 0;         // counts writes of any kind
};

// Cuts a text to a field's length.
std::string cutText(std::string_view text, std::size_t max = kTextFieldMax);

// Whether an id is a macro id: 'm' followed by a digit.
bool isMacroId(std::string_view id);
// The channel number of an id 'a' followed by digits only, or -1.
int channelNumberOfId(std::string_view id);

// --- operations that lock the table ---

// Every record from the current template, keeping its rowControlId (a scratch table is emptied).
void resetParametersFromTemplate(ParameterTable& table);
// Chooses the template language ('f' French, else English) and resets the table from it.
void setTemplateLanguage(ParameterTable& table, char language);

// Tests the line; when it is an identity, resets the table and stores the identity and the
// default channels. Returns whether the line was accepted.
bool applyBoardIdentity(ParameterTable& table, std::string_view line);

// A boot loader announced the board's model: the model letter and the target text change, the
// records and channels stay as they are.
void setIdentityFromBanner(ParameterTable& table, char modelLetter, std::string_view targetText);

// Index of the first record whose id equals id exactly (case-sensitive), or nothing.
std::optional<int> findParameter(const ParameterTable& table, std::string_view id);
std::optional<std::string> parameterValue(const ParameterTable& table, std::string_view id);

// Stores id and value (cut to 99) in the first record with that id or a free one, sets present.
// Returns the record's index, or nothing when no record is free.
std::optional<int> setParameterValue(ParameterTable& table, std::string_view id, std::string_view value);
// The same for the description (present unchanged).
std::optional<int> setParameterDescription(ParameterTable& table, std::string_view id, std::string_view description);

// Copies the records and the channel set of source (a scratch table filled from a file) over
// table in one step; table keeps its grid row ids and its identity.
void replaceRecords(ParameterTable& table, const ParameterTable& source);

// Sets a record's grid row id (the grid owns it).
void setRowControlId(ParameterTable& table, int index, std::uint32_t rowControlId);

TableSnapshot tableSnapshot(const ParameterTable& table);
BoardIdentity boardIdentity(const ParameterTable& table);
ChannelPresence channelPresence(const ParameterTable& table);
bool anyPresent(const ParameterTable& table);

// --- pure helpers on copies ---

// The model column rule with the "unknown but reported" case and the firmware-version threshold.
bool isAvailableOnBoard(const ParameterRecord& record, const BoardIdentity& identity);
// The template record of the same number, in the table's language.
const TemplateRecord& templateRecord(char language, int index);

// For the parser: the first record whose id equals id or is empty (the caller holds the lock).
int findOrFreeLocked(ParameterRecords& records, std::string_view id);
