// VornTerm's configuration lines and files: any text applied as board lines or loaded as a file,
// then saved. What is saved must read back equal: loaded into a fresh table it gives the same
// present records, values, channel names and types, and compare finds no difference.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "config/config_file.h"
#include "config/config_line.h"
#include "config/model_rules.h"
#include "config/parameter_table.h"
#include "fuzz_support.h"

using namespace vorn::fuzz;

namespace {

class QuietOutput : public TermOutput {
public:
    void termPutChar(char) override {}
    void termFlush() override {}
    // Output is thrown away, and the only check is that each message stays under 100000
    // characters.
    void termMessage(std::string_view line) override { FUZZ_CHECK(line.size() < 100000); }
    void logWrite(char, std::string_view) override {}
};

// The empty identity makes prepare skip applyBoardIdentity, so that case leaves the table with
// only its language template.
const char* const kIdentities[] = {"VornLog S v1404", "VornLog F v1300", "VornLog E v400", "VornLog v700", ""};

// Both tables go through prepare with the same language and identity, so the read-back starts from
// the same template as the table that was saved.
void prepare(ParameterTable& table, char language, const char* identity) {
    setTemplateLanguage(table, language);
    if (*identity) applyBoardIdentity(table, identity);
}

// A channel id is 'a' followed by a digit, so both "a3" and "a12x" count.
bool isChannelId(const std::string& id) { return id.size() >= 2 && id[0] == 'a' && id[1] >= '0' && id[1] <= '9'; }

// Records with bit 0 of statistics set are treated as absent, which is the same filter the loops
// in checkSameRecords use.
const ParameterRecord* findPresent(const TableSnapshot& snapshot, const std::string& id) {
    for (const auto& record : snapshot.records)
        if (record.present && !(record.statistics & 1u) && record.id == id) return &record;
    return nullptr;
}

// Present records are compared in both directions: every saved record must read back with its
// value, and no record may appear that was not saved.
void checkSameRecords(const TableSnapshot& saved, const TableSnapshot& readBack) {
    const bool typeLines = writesTypeLines(saved.identity.modelLetter);
    for (const auto& record : saved.records) {
        if (!record.present || (record.statistics & 1u)) continue;
        const ParameterRecord* other = findPresent(readBack, record.id);
        if (!other) std::fprintf(stderr, "record %s=%s did not read back\n", record.id.c_str(), record.value.c_str());
        FUZZ_CHECK(other != nullptr);
        if (other->value != record.value)
            std::fprintf(stderr, "record %s: saved \"%s\", read back \"%s\"\n", record.id.c_str(), record.value.c_str(),
                         other->value.c_str());
        FUZZ_CHECK(other->value == record.value);
    }
    for (const auto& record : readBack.records) {
        if (!record.present || (record.statistics & 1u)) continue;
        if (!findPresent(saved, record.id))
            std::fprintf(stderr, "record %s=%s appeared on reading back\n", record.id.c_str(), record.value.c_str());
        FUZZ_CHECK(findPresent(saved, record.id) != nullptr);
    }
    // Records are paired with templateRecord by index i, which relies on both snapshots listing
    // records in template order.
    for (int i = 0; i < kParameterCount; ++i) {
        const ParameterRecord& record = saved.records[i];
        if (!isChannelId(record.id)) continue;
        // A channel's name is saved where it differs from the template, its type on models that
        // keep types; a record holding neither (and no value) has nothing to read back.
        const bool named = record.description != templateRecord(saved.language, i).description;
        const bool typed = typeLines && !record.type.empty();
        if (!named && !typed && !record.present) continue;
        // This search ignores present, because a name or a type line can bring a channel back
        // without a value.
        const ParameterRecord* other = nullptr;
        for (const auto& candidate : readBack.records)
            if (candidate.id == record.id) {
                other = &candidate;
                break;
            }
        if (!other) std::fprintf(stderr, "channel %s did not read back\n", record.id.c_str());
        FUZZ_CHECK(other != nullptr);
        if (named && other->description != record.description)
            std::fprintf(stderr, "%s.name: saved \"%s\", read back \"%s\"\n", record.id.c_str(),
                         record.description.c_str(), other->description.c_str());
        FUZZ_CHECK(!named || other->description == record.description);
        if (typeLines) FUZZ_CHECK(other->type == record.type);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string loadPath = scratchPath("input.txt");
    static const std::string savePath = scratchPath("saved.txt");
    FuzzInput in(data, size);
    const std::uint8_t setup = in.byte();
    // The setup byte supplies everything: bit 0 picks the language, the higher bits modulo 5 pick
    // the identity, and bit 6 picks file or lines; 0x43 gives 'f', then 0x21 = 33, which is 3
    // modulo 5 and picks "VornLog v700", and a file load.
    const char language = (setup & 1) ? 'f' : 'e';
    const char* identity = kIdentities[(setup >> 1) % (sizeof kIdentities / sizeof kIdentities[0])];
    const bool asFile = (setup & 0x40) != 0;

    QuietOutput out;
    Catalogue texts;
    auto table = std::make_unique<ParameterTable>();
    prepare(*table, language, identity);
    const std::string text = in.rest();
    if (asFile) {
        writeWholeFile(loadPath, text);
        // Whatever the text holds, loading it as a file must succeed; the result of the compare
        // that follows is not checked.
        FUZZ_CHECK(loadConfigurationFile(*table, loadPath, out, texts) == 1);
        compareConfigurationFile(*table, loadPath, out, texts);
    } else {
        // Lines as the board lists them.
        std::size_t at = 0;
        // Using <= here means empty text and a final line with no newline are each still parsed
        // once, so "a\n" yields the lines "a" and "".
        while (at <= text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string_view line(text.data() + at, end - at);
            FUZZ_CHECK(normaliseNumbers(line).size() <= kConfigLineMax);
            parseConfigurationLine(*table, line);
            at = end + 1;
        }
    }

    std::string saved;
    // Saving may fail only when no record is present.
    if (saveConfigurationFile(*table, savePath, out, texts, &saved) != 1) {
        FUZZ_CHECK(!anyPresent(*table));
        return 0;
    }
    auto readBack = std::make_unique<ParameterTable>();
    prepare(*readBack, language, identity);
    FUZZ_CHECK(loadConfigurationFile(*readBack, saved, out, texts) == 1);
    checkSameRecords(tableSnapshot(*table), tableSnapshot(*readBack));
    FUZZ_CHECK(compareConfigurationFile(*table, saved, out, texts) == 0);
    return 0;
}
