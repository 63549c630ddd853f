/*
 * Keeps a fixed array of parameter records filled from a language template, and every operation on
 * a table locks its mutex for the whole work. Resets, accepted identity lines and file
 * replacements rewrite whole records but carry over each record's rowControlId, so grid rows stay
 * bound to their records. Lookups match ids exactly; the setters reuse the record with the same id
 * or take the first free one. Record writes bump changeCount, while banner identities and row-id
 * changes do not. isAvailableOnBoard and templateRecord work on copies and take no lock.
 */
#include "config/parameter_table.h"

namespace {

// Clearing the record first resets value, type and present to their defaults, so only the
// template's id, availability, statistics and description survive, plus the kept row id.
void fillFromTemplate(ParameterRecord& record, const TemplateRecord& source) {
    const std::uint32_t keptRow = record.rowControlId;
    record = ParameterRecord{};
    record.rowControlId = keptRow;
    record.id = std::string(source.id);
    record.availableE = source.availableE;
    record.availableF = source.availableF;
    record.availableS = source.availableS;
    record.statistics = source.statistics;
    record.description = std::string(source.description);
}

// The caller must already hold the table's mutex. A scratch table (fromTemplate false) ends with
// every record empty, which also makes every record free for the setters.
void resetLocked(ParameterTable& table) {
    if (table.fromTemplate) {
        const auto& source = currentTemplate(table.language);
        for (int i = 0; i < kParameterCount; ++i) fillFromTemplate(table.records[i], source[i]);
    } else {
        for (auto& record : table.records) {
            const std::uint32_t keptRow = record.rowControlId;
            record = ParameterRecord{};
            record.rowControlId = keptRow;
        }
    }
    // Counts as one write even though every record was rewritten.
    ++table.changeCount;
}

}  // namespace

// substr clamps max to the text's length, so a shorter text comes back unchanged and an empty text
// stays empty.
std::string cutText(std::string_view text, std::size_t max) { return std::string(text.substr(0, max)); }

// "m0" and "m12x" both count; "m" alone or "ma" do not, because only the second character is
// checked.
bool isMacroId(std::string_view id) { return id.size() >= 2 && id[0] == 'm' && id[1] >= '0' && id[1] <= '9'; }

// For example, "a12" gives 12 and "a007" gives 7, while "a", "a1x" and "b3" give -1. The kIdMax
// limit allows at most five digits, so n stays at or below 99999.
int channelNumberOfId(std::string_view id) {
    if (id.size() < 2 || id.size() > kIdMax || id[0] != 'a') return -1;
    int n = 0;
    for (std::size_t i = 1; i < id.size(); ++i) {
        if (id[i] < '0' || id[i] > '9') return -1;
        n = n * 10 + (id[i] - '0');
    }
    return n;
}

void resetParametersFromTemplate(ParameterTable& table) {
    std::lock_guard lock(table.mutex);
    resetLocked(table);
}

void setTemplateLanguage(ParameterTable& table, char language) {
    std::lock_guard lock(table.mutex);
    table.language = language;
    resetLocked(table);
}

bool applyBoardIdentity(ParameterTable& table, std::string_view line) {
    auto identity = parseBoardIdentity(line);
    if (!identity) return false;
    std::lock_guard lock(table.mutex);
    resetLocked(table);
    table.identity = *identity;
    table.channels.reset();
    const int last = lastDefaultChannel(identity->modelLetter);
    for (int n = 0; n <= last; ++n) table.channels.set(n);
    // Readers compare this count to notice that a new identity arrived since their last snapshot.
    ++table.identityGeneration;
    return true;
}

// Only the two identity fields change; the records, channels, firmware version and both counters
// stay as they are.
void setIdentityFromBanner(ParameterTable& table, char modelLetter, std::string_view targetText) {
    std::lock_guard lock(table.mutex);
    table.identity.modelLetter = modelLetter;
    table.identity.targetText = cutText(targetText, kTargetTextMax);
}

void replaceRecords(ParameterTable& table, const ParameterTable& source) {
    // The early return is needed because scoped_lock would otherwise lock the same mutex twice.
    if (&table == &source) return;
    // Locks both mutexes together, so two opposite replacements cannot deadlock each other.
    std::scoped_lock lock(table.mutex, source.mutex);
    for (int i = 0; i < kParameterCount; ++i) {
        const std::uint32_t keptRow = table.records[i].rowControlId;
        table.records[i] = source.records[i];
        table.records[i].rowControlId = keptRow;
    }
    table.channels = source.channels;
    ++table.changeCount;
}

// A single pass returns the first index that either matches or is free. It gives -1 only when
// every record holds some other id.
int findOrFreeLocked(ParameterRecords& records, std::string_view id) {
    for (int i = 0; i < kParameterCount; ++i)
        if (records[i].id == id || records[i].id.empty()) return i;
    return -1;
}

std::optional<int> findParameter(const ParameterTable& table, std::string_view id) {
    std::lock_guard lock(table.mutex);
    for (int i = 0; i < kParameterCount; ++i)
        if (table.records[i].id == id) return i;
    return std::nullopt;
}

std::optional<std::string> parameterValue(const ParameterTable& table, std::string_view id) {
    std::lock_guard lock(table.mutex);
    for (const auto& record : table.records)
        if (record.id == id) return record.value;
    return std::nullopt;
}

std::optional<int> setParameterValue(ParameterTable& table, std::string_view id, std::string_view value) {
    // An empty id would match the first free record as if it were that id, so it is refused.
    if (id.empty()) return std::nullopt;
    std::lock_guard lock(table.mutex);
    const int index = findOrFreeLocked(table.records, id);
    if (index < 0) return std::nullopt;
    auto& record = table.records[index];
    // The id is stored cut to six characters and the value is cut to 99 characters.
    record.id = cutText(id, kIdMax);
    record.value = cutText(value);
    record.present = 1;
    ++table.changeCount;
    return index;
}

std::optional<int> setParameterDescription(ParameterTable& table, std::string_view id, std::string_view description) {
    // The description setter leaves present as it was, so a described but unreceived record still
    // counts as absent.
    if (id.empty()) return std::nullopt;
    std::lock_guard lock(table.mutex);
    const int index = findOrFreeLocked(table.records, id);
    if (index < 0) return std::nullopt;
    auto& record = table.records[index];
    record.id = cutText(id, kIdMax);
    record.description = cutText(description);
    ++table.changeCount;
    return index;
}

void setRowControlId(ParameterTable& table, int index, std::uint32_t rowControlId) {
    // An index outside 0..997 is ignored without taking the lock.
    if (index < 0 || index >= kParameterCount) return;
    std::lock_guard lock(table.mutex);
    table.records[index].rowControlId = rowControlId;
}

// All fields are copied under one lock, so records, identity and generation belong to the same
// moment.
TableSnapshot tableSnapshot(const ParameterTable& table) {
    std::lock_guard lock(table.mutex);
    TableSnapshot snapshot;
    snapshot.records = table.records;
    snapshot.identity = table.identity;
    snapshot.channels = table.channels;
    snapshot.identityGeneration = table.identityGeneration;
    snapshot.language = table.language;
    return snapshot;
}

BoardIdentity boardIdentity(const ParameterTable& table) {
    std::lock_guard lock(table.mutex);
    return table.identity;
}

ChannelPresence channelPresence(const ParameterTable& table) {
    std::lock_guard lock(table.mutex);
    return table.channels;
}

bool anyPresent(const ParameterTable& table) {
    std::lock_guard lock(table.mutex);
    for (const auto& record : table.records)
        if (record.present) return true;
    return false;
}

bool isAvailableOnBoard(const ParameterRecord& record, const BoardIdentity& identity) {
    std::uint32_t column = record.availableS;
    switch (availabilityColumn(identity.modelLetter)) {
    case AvailabilityColumn::E:
        column = record.availableE;
        break;
    case AvailabilityColumn::F:
        column = record.availableF;
        break;
    case AvailabilityColumn::S:
        column = record.availableS;
        break;
    }
    // A record with no availability in any column but marked present is an id the templates do not
    // know yet reported; it counts as available on every model.
    if (column == 0 && record.availableE == 0 && record.availableF == 0 && record.availableS == 0 && record.present)
        column = 1;
    if (column == 1) return true;
    // For example, an S column of 1202 is available with firmware 1202 or later and not with 1201;
    // a column of 0 is never available.
    return column > 1 && column <= static_cast<std::uint32_t>(identity.firmwareVersion);
}

// The index is not checked here, so callers must pass 0..kParameterCount-1.
const TemplateRecord& templateRecord(char language, int index) { return currentTemplate(language)[index]; }
