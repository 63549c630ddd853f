/*
 * Keeps the table of line shapes seen during a load and builds the warning text from it.
 * lineSignature reduces a line to its shape in a reused buffer. classify files each line under its
 * shape, opening the first free record for a new shape, and lastHit lets classifyAgain and the
 * next classify skip the search. merge folds in, in file order, tables filled over later parts of
 * the file. formatWarningText lists the used records with their line numbers and lines.
 */
#include "formats.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "texts.h"

namespace vorn::viewer {
// Every record and lastHit are reset, so used() is 0 and the next classify searches from the first
// record.
void FormatTable::clear() {
    for (auto& r : records) r = FormatRecord{};
    lastHit = -1;
}

int FormatTable::used() const {
    int n = 0;
    for (const auto& r : records)
        if (r.lineCount > 0) ++n;
    return n;
}

bool FormatTable::classify(std::string_view signature, std::string_view line, std::int64_t lineNumber) {
    // A blank or comment-only line is recorded nowhere, and returning true keeps it from looking
    // like a full table.
    if (signature.empty()) return true;
    std::string_view text = line.substr(0, kMaxLineText);
    auto hit = [&](FormatRecord& r) {
        r.lastLineNumber = lineNumber;
        r.lastLine.assign(text);
        ++r.lineCount;
        return true;
    };
    if (lastHit >= 0 && records[lastHit].signature == signature) return hit(records[lastHit]);
    for (int i = 0; i < kMaxFormats; ++i) {
        FormatRecord& r = records[i];
        // Records fill front to back and are only freed by clear, so the first empty record means
        // no later record holds this signature.
        if (r.lineCount == 0) {
            r.signature.assign(signature);
            r.firstLine.assign(text);
            // A record seen once has no last line; the warning text then prints only its first
            // line.
            r.lastLine.clear();
            r.firstLineNumber = r.lastLineNumber = lineNumber;
            r.lineCount = 1;
            lastHit = i;
            return true;
        }
        if (r.signature == signature) {
            lastHit = i;
            return hit(r);
        }
    }
    // All 30 records hold other signatures, so the line is not recorded and the caller gets false.
    return false;
}

void FormatTable::merge(const FormatTable& later, std::int64_t lineOffset) {
    for (const FormatRecord& r : later.records) {
        if (r.lineCount == 0) continue;
        for (FormatRecord& mine : records) {
            if (mine.lineCount == 0) {
                mine = r;
                mine.firstLineNumber += lineOffset;
                mine.lastLineNumber += lineOffset;
                break;
            }
            if (mine.signature == r.signature) {
                mine.lastLineNumber = r.lastLineNumber + lineOffset;
                // A later record seen once has an empty lastLine, so its firstLine is the last
                // line seen.
                mine.lastLine = r.lastLine.empty() ? r.firstLine : r.lastLine;
                mine.lineCount += r.lineCount;
                break;
            }
        }
    }
    // The last line classified belongs to the later part, so no record here is known to match it.
    lastHit = -1;
}

std::string_view lineSignature(std::string_view line, std::size_t dataRest, char separator, std::string& out) {
    // One pass into a reused buffer: this runs for every line of a full load.
    if (line.size() > kMaxLineText) line = line.substr(0, kMaxLineText);
    std::size_t end = line.size();
    // The signature ends at the first '#', CR or LF; each search only looks before the earliest
    // stop found so far.
    for (char stop : {'#', '\r', '\n'})
        if (const void* hit = std::memchr(line.data(), stop, end))
            end = std::size_t(static_cast<const char*>(hit) - line.data());
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    if (out.size() < kMaxLineText + 1) out.resize(kMaxLineText + 1);
    char* o = out.data();
    std::size_t n = 0;
    // A line that is blank up to its end gives the empty signature, which classify ignores.
    if (end == 0) return std::string_view(o, 0);
    std::size_t i = 0;
    if (dataRest != std::string_view::npos) {
        o[n++] = 'D';
        // The stamp is not copied; 'D' stands for it and the walk starts at its separator, or at
        // the end if that lies beyond it.
        i = dataRest < end ? dataRest : end;
    }
    // Character classes: 1 starts a number (digit, '+', '-'), 2 continues one (digit, '.', and
    // ',' unless it separates fields).
    struct Classes {
        unsigned char of[2][256] = {};
        Classes() {
            for (int comma = 0; comma < 2; ++comma) {
                for (int c = '0'; c <= '9'; ++c) of[comma][c] = 3;
                of[comma]['+'] = of[comma]['-'] = 1;
                of[comma]['.'] = 2;
                of[comma][','] = comma ? 2 : 0;
            }
        }
    };
    static const Classes classes;
    const unsigned char* cls = classes.of[separator != ',' ? 1 : 0];
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line.data());
    while (i < end) {
        unsigned char c = p[i++];
        // Digits carry both bits and '+' and '-' only the first, so a lone '.' is copied as text.
        // With ';' as separator, "t=-1.5,2" becomes "t=9"; with ',' it becomes "t=9,9".
        if (cls[c] & 1) {
            while (i < end && (cls[p[i]] & 2)) ++i;
            o[n++] = '9';
        } else {
            o[n++] = char(c);
        }
    }
    return std::string_view(o, n);
}

std::string formatWarningText(const FormatTable& table, const std::string& path) {
    std::string text = vdFormat("VdFmtWarn", path.c_str());
    text += "\n\n";
    // Records stop being added once the text passes 9000 characters; the record that crosses that
    // size is still added in full.
    for (int i = 0; i < kMaxFormats && text.size() <= 9000; ++i) {
        const FormatRecord& r = table.records[i];
        if (r.lineCount == 0) continue;
        text += vdFormat("VdFmtLine", i + 1, std::to_string(r.firstLineNumber).c_str(),
                         std::to_string(r.lastLineNumber).c_str(), std::to_string(r.lineCount).c_str());
        text += "\n\t" + r.firstLine;
        if (!r.lastLine.empty()) text += "\n\t" + r.lastLine;
        text += "\n\n";
    }
    return text;
}

}  // namespace vorn::viewer
