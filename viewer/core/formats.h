// Format signatures: each line is reduced to its shape (numbers become '9', data lines start
// with 'D') and up to 30 distinct shapes are recorded with their first and last line. A file that
// mixes shapes gets the several-formats warning text, which tells the user which lines differ.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::viewer {

constexpr int kMaxFormats = 30;
constexpr std::size_t kMaxLineText = 499;

struct FormatRecord {
    std::string firstLine, lastLine, signature;
    // 64-bit: a file of short lines passes 2^31 lines at about 4 GiB.
    std::int64_t firstLineNumber = 0, lastLineNumber = 0, lineCount = 0;
};

struct FormatTable {
    std::array<FormatRecord, kMaxFormats> records;
    int lastHit = -1;  // record matched by the previous line; most lines repeat it

    void clear();
    int used() const;
    // Records one line under its signature (an empty signature is ignored); false when the line
    // had a new signature and all records were in use.
    bool classify(std::string_view signature, std::string_view line, std::int64_t lineNumber);
    // Records a line whose signature is the one the line before was recorded under (lastHit).
    void classifyAgain(std::string_view line, std::int64_t lineNumber) {
        FormatRecord& r = records[std::size_t(lastHit)];
        r.lastLineNumber = lineNumber;
        r.lastLine.assign(line.substr(0, kMaxLineText));
        ++r.lineCount;
    }
    // Adds the records of the lines that followed (a later part of the file, its line numbers
    // counted from lineOffset + 1), as if they had been classified here one by one.
    void merge(const FormatTable& later, std::int64_t lineOffset);
};

// The signature of a line; dataRest is the index of the separator after the stamp (or 0 for a
// continuation line), or npos when the line is no data line.
// Writes into `out` (reused between lines) and returns a view of it.
std::string_view lineSignature(std::string_view line, std::size_t dataRest, char separator, std::string& out);

// The text of the several-formats warning for the file at `path`.
std::string formatWarningText(const FormatTable& table, const std::string& path);

}  // namespace vorn::viewer
