/*
 * Turns a parameter table into a configuration text file and back, and compares a file with the
 * table. Saving takes a snapshot, builds the whole text with configFileText and hands it to
 * writeFileReplacing. Loading and comparing stream the file through readFileLines and parse each
 * line into a scratch table, so the working table is touched only by replaceRecords after a
 * successful load. normaliseNumbers lets a comparison treat "100ms" and "100.0ms" as equal, and
 * configFileHeaderTarget recovers the target text that configFileHeader wrote on the first line.
 */
#include "config/config_file.h"

#include "core/date_text.h"
#include "platform/atomic_file.h"
#include "platform/c_library.h"
#include "platform/read_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at text[pos] (a digit): digits, an optional fraction, an optional
// exponent that has digits. Hexadecimal, "inf" and "nan" are never numbers here.
std::size_t decimalNumberLength(std::string_view text, std::size_t pos) {
    // Example: at "1.5e+3ms" the digits stop at '.', the fraction takes "5" and the exponent
    // "e+3", giving length 6. At "1e" the 'e' has no digits after it, so the length is 1 and the
    // "e" stays text.
    std::size_t end = pos;
    while (end < text.size() && isDigit(text[end])) ++end;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && isDigit(text[end])) ++end;
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        // The exponent counts only when at least one digit follows its optional sign; otherwise
        // end stays before the 'e'.
        std::size_t exp = end + 1;
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
        if (exp < text.size() && isDigit(text[exp])) {
            while (exp < text.size() && isDigit(text[exp])) ++exp;
            end = exp;
        }
    }
    return end - pos;
}

}  // namespace

// Worked cases: "-5" gives "-5.000000" because the sign is copied as a plain character. "0x1A"
// gives "0.000000x1.000000A" because the '0' and the '1' are separate digit runs.
std::string normaliseNumbers(std::string_view text) {
    constexpr std::size_t kMax = kConfigLineMax;
    std::string result;
    std::size_t pos = 0;
    // Copying stops once the result reaches kMax, and the resize below trims a last number that
    // ran past it.
    while (pos < text.size() && result.size() < kMax) {
        if (!isDigit(text[pos])) {
            result += text[pos++];
            continue;
        }
        const std::size_t length = decimalNumberLength(text, pos);
        double number = 0;
        auto parsed =
            std::from_chars(text.data() + pos, text.data() + pos + length, number, std::chars_format::general);
        // The largest finite double in fixed notation needs 309 integer digits, a point and six
        // decimals, which is 316 characters, so 400 always holds it.
        char buffer[400];
        auto written = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, 6);
        // The parse must succeed over exactly the measured span and the print must fit. A value
        // beyond double range, such as "1e999", fails from_chars and is copied unchanged, so it
        // never equals "inf".
        if (parsed.ec == std::errc() && parsed.ptr == text.data() + pos + length && written.ec == std::errc())
            result.append(buffer, written.ptr);
        else
            result.append(text.substr(pos, length));  // out of range: kept as written
        pos += length;
    }
    if (result.size() > kMax) result.resize(kMax);
    return result;
}

std::string fileTitle(const std::string& path) {
    // Only '/' separates folders; a path without one is its own title.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withTxtExtension(const std::string& path) {
    const std::string title = fileTitle(path);
    // A leading dot names a hidden file, not an extension.
    if (title.size() > 1 && title.find('.', 1) != std::string::npos) return path;
    return path + ".txt";
}

std::string configFileHeader(std::string_view targetText, const std::tm& t) {
    const std::string date = dateText(localTimeFromTm(t));
    std::string header = "# Configuration ";
    header += targetText;
    header += ' ';
    header += date;
    return header;
}

// Example: "# Configuration VornLog S v1404 <date> <time>\r" loses the carriage return and the
// last two space-separated words, leaving "VornLog S v1404". A line with fewer than two blanks
// after the prefix, such as "# Configuration x", gives an empty result.
std::string configFileHeaderTarget(std::string_view line) {
    constexpr std::string_view kHead = "# Configuration ";
    if (line.substr(0, kHead.size()) != kHead) return {};
    std::string_view rest = line.substr(kHead.size());
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.remove_suffix(1);
    // The date and the time are the last two words.
    for (int word = 0; word < 2; ++word) {
        const std::size_t blank = rest.rfind(' ');
        if (blank == std::string_view::npos) return {};
        rest = rest.substr(0, blank);
    }
    return std::string(rest);
}

// Value lines come first, in table order, for each present record whose statistics bit 0 is clear.
// Then each channel id ('a' followed by a digit) gets a ".name" line when its description differs
// from the language's template at the same index, and a ".type" line when a type is set and
// writesTypeLines allows it for the model letter. Name and type lines do not require the record to
// be present.
std::string configFileText(const TableSnapshot& snapshot, char language, const std::tm& localTime) {
    std::string text = configFileHeader(snapshot.identity.targetText, localTime);
    text += '\n';
    for (const auto& record : snapshot.records) {
        if (!record.present || (record.statistics & 1u)) continue;
        text += record.id + "=" + record.value + "\n";
    }
    const auto& source = currentTemplate(language);
    const bool typeLines = writesTypeLines(snapshot.identity.modelLetter);
    for (int i = 0; i < kParameterCount; ++i) {
        const auto& record = snapshot.records[i];
        if (record.id.size() < 2 || record.id[0] != 'a' || !isDigit(record.id[1])) continue;
        if (record.description != source[i].description) text += record.id + ".name=" + record.description + "\n";
        if (!record.type.empty() && typeLines) text += record.id + ".type=" + record.type + "\n";
    }
    return text;
}

bool writeFileReplacing(const std::string& path, std::string_view text, std::string& error) {
    const AtomicWriteResult r = writeFileAtomically(path, text);
    if (!r.ok) error = errorText(r.error);
    return r.ok;
}

// Each line is cut to maxLine characters, and the rest up to its line feed is skipped, so an
// overlong line is never split into two. Carriage returns are passed on to onLine. A last line
// without a line feed is still delivered, and an empty file produces no call. False is returned
// only when opening fails or the path is not a file.
bool readFileLines(const std::string& path, std::size_t maxLine,
                   const std::function<void(std::string_view line)>& onLine) {
    const int fd = openForReading(path);
    if (fd < 0) return false;
    if (!descriptorIsFile(fd)) {
        closeDescriptor(fd);
        return false;
    }
    std::string line;
    bool any = false;  // a line has begun (it may still be empty of kept characters)
    char buffer[16384];
    std::int64_t got;
    while ((got = readDescriptor(fd, buffer, sizeof buffer)) > 0) {
        const char* p = buffer;
        const char* const end = buffer + got;
        while (p < end) {
            // A line can straddle two reads: when the rest of the buffer holds no line feed, the
            // partial line stays in line and the next read continues it.
            const char* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* stop = feed ? feed : end;
            if (line.size() < maxLine)
                line.append(p, std::min(static_cast<std::size_t>(stop - p), maxLine - line.size()));
            any = true;
            if (!feed) break;
            onLine(line);
            line.clear();
            any = false;
            p = feed + 1;
        }
    }
    if (any) onLine(line);
    closeDescriptor(fd);
    return true;
}

int saveConfigurationFile(const ParameterTable& table, const std::string& chosenPath, TermOutput& out,
                          const Catalogue& texts, std::string* savedPath) {
    // An empty table writes no file and returns 0 with the no-configuration message.
    if (!anyPresent(table)) {
        out.termMessage(msgText(texts, "Mnoconf"));
        return 0;
    }
    const std::string path = withTxtExtension(chosenPath);
    // savedPath receives the extended path before the write, so it is set even when the write
    // fails.
    if (savedPath) *savedPath = path;
    const TableSnapshot snapshot = tableSnapshot(table);
    const std::time_t now = std::time(nullptr);
    const std::tm local = localCalendarTime(now);
    std::string error;
    if (!writeFileReplacing(path, configFileText(snapshot, snapshot.language, local), error)) {
        out.termMessage(msgText(texts, "MerOp") + " " + path + " (" + error + ")");
        return 0;
    }
    out.termMessage(msgText(texts, "McSaved") + " " + path);
    return 1;
}

int loadConfigurationFile(ParameterTable& table, const std::string& path, TermOutput& out, const Catalogue& texts,
                          const ConfigLineHooks* hooks, bool* newChannel, std::string* headerTarget) {
    // The file is read line by line into a scratch table in the state a reset would give, and
    // copied over only when the read succeeded and found configuration lines: a file that cannot
    // be read, or holds none, leaves the table as it was. Channel refreshes wait for the copy.
    auto scratch = std::make_unique<ParameterTable>();
    {
        // The scratch takes the working table's language, channels and identity, so that the reset
        // and the parser fill it as they would for the connected board.
        const TableSnapshot working = tableSnapshot(table);
        scratch->language = working.language;
        scratch->channels = working.channels;
        scratch->identity = working.identity;  // the types are filled for the board's model
    }
    resetParametersFromTemplate(*scratch);
    ConfigLineHooks scratchHooks;
    // Only typeForMode is passed through. Channel updates are collected in a set and replayed
    // after replaceRecords, so the caller's hook sees the file's values in the working table.
    if (hooks) scratchHooks.typeForMode = hooks->typeForMode;
    ChannelPresence updated;
    scratchHooks.channelUpdated = [&updated](int channel) { updated.set(static_cast<std::size_t>(channel)); };
    bool added = false;
    std::uint64_t configurationLines = 0;
    bool firstLine = true;
    std::string target;
    // The header target comes from the first line only. A line counts as a configuration line when
    // the parser wrote at least one value, so comments, prompts and empty lines alone leave the
    // count at zero.
    const bool read = readFileLines(path, kConfigLineMax, [&](std::string_view line) {
        if (firstLine) target = configFileHeaderTarget(line);
        firstLine = false;
        const ConfigLineResult result = parseConfigurationLine(*scratch, line, &scratchHooks);
        added |= result.newChannel;
        if (result.written > 0) ++configurationLines;
    });
    if (!read) {
        out.termMessage(msgText(texts, "MerOp") + " " + path);
        return 0;
    }
    if (configurationLines == 0) {
        out.termMessage(msgFormat(texts, "McLoadNone", fileTitle(path).c_str()));
        return 0;
    }
    // newChannel and headerTarget are set only on this success path.
    replaceRecords(table, *scratch);
    if (newChannel) *newChannel = added;
    if (headerTarget) *headerTarget = target;
    // Refreshes run once per channel in ascending order, whatever the order or repetition of
    // channels in the file.
    if (hooks && hooks->channelUpdated)
        for (int channel = 0; channel < kChannelCount; ++channel)
            if (updated.test(static_cast<std::size_t>(channel))) hooks->channelUpdated(channel);
    out.termMessage(msgText(texts, "McLoaded") + " " + fileTitle(path));
    return 1;
}

int compareConfigurationFile(const ParameterTable& table, const std::string& path, TermOutput& out,
                             const Catalogue& texts) {
    if (!anyPresent(table)) {
        out.termMessage(msgText(texts, "Mnoconf"));
        return -1;
    }
    // This scratch is neither reset from the template nor given hooks; the file is parsed into it
    // as it stands.
    auto scratch = std::make_unique<ParameterTable>();
    scratch->fromTemplate = false;
    if (!readFileLines(path, kConfigLineMax, [&](std::string_view line) { parseConfigurationLine(*scratch, line); })) {
        out.termMessage(msgText(texts, "MerOp") + " " + path);
        return -1;
    }
    const TableSnapshot working = tableSnapshot(table);
    const ParameterRecords& file = scratch->records;
    auto findPresent = [](const ParameterRecords& records, const std::string& id) -> const ParameterRecord* {
        for (const auto& record : records)
            if (record.present && record.id == id) return &record;
        return nullptr;
    };

    int errors = 0;
    const std::string fileText = msgText(texts, "McCoF");
    const std::string confText = msgText(texts, "McCoC");
    const std::string missingInFile = msgText(texts, "McCoMiF");
    const std::string missingInConf = msgText(texts, "McCoMiC");
    // The first pass skips the table's absent and statistics records. Values are compared after
    // normaliseNumbers, so "ad=100.0ms" in the file matches "ad=100ms".
    for (const auto& record : working.records) {
        if (!record.present || (record.statistics & 1u)) continue;
        if (const auto* other = findPresent(file, record.id)) {
            if (normaliseNumbers(other->value) != normaliseNumbers(record.value)) {
                ++errors;
                out.termMessage(fileText + ": " + other->id + "=" + other->value + " " + confText + ": " + record.id +
                                "=" + record.value);
            }
        } else {
            ++errors;
            out.termMessage(missingInFile + ": " + record.id + "=" + record.value);
        }
    }
    // The second pass reports present file records whose id is not present in the table.
    // findPresent ignores the statistics flag, so a file line for a present statistics record is
    // never reported here.
    for (const auto& record : file) {
        if (!record.present) continue;
        if (!findPresent(working.records, record.id)) {
            ++errors;
            out.termMessage(missingInConf + ": " + record.id + "=" + record.value);
        }
    }
    // The returned count equals the number of difference messages printed before this summary.
    out.termMessage(msgFormat(texts, "McCoEr", fileTitle(path).c_str(), errors));
    return errors;
}
