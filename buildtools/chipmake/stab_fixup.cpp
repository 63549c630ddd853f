/*
 * Rewrites compiler output in place: fixLineStabs edits line stabs of an assembler file, and
 * cleanListing drops listing lines. Both walk the text with forEachLine and end every kept line
 * with "\n", so a final line without a line end gains one. rewrite reads the file and applies the
 * chosen transform. It writes the result back atomically only when the transform reports a change;
 * otherwise the file is left untouched.
 */
#include "stab_fixup.h"

#include "platform/atomic_file.h"
#include "whole_file.h"

#include <climits>
#include <cstdint>

namespace vorn::chipmake {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Calls `line` for every line without its line end ("\n" or "\r\n").
template <typename F> void forEachLine(std::string_view text, F line) {
    // Empty text gives no calls, and a trailing "\n" does not add an empty last line.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view l = text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        line(l);
        start = next;
    }
}

// The leading number of a listing line, read as the C library's atoi does (saturating).
long long leadingNumber(std::string_view l) {
    std::size_t i = 0;
    while (i < l.size() && (isBlank(l[i]) || l[i] == '\r' || l[i] == '\n')) ++i;
    bool negative = false;
    // Skips blanks, then an optional sign. Text with no digits gives 0.
    if (i < l.size() && (l[i] == '-' || l[i] == '+')) negative = l[i++] == '-';
    long long value = 0;
    while (i < l.size() && l[i] >= '0' && l[i] <= '9') {
        // Once the value reaches LLONG_MAX/10, further digits are ignored, so a long run of digits
        // cannot overflow.
        if (value < LLONG_MAX / 10) value = value * 10 + (l[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

std::string rewrite(const std::string& path, bool (*transform)(std::string_view, std::string&)) {
    std::string text, result, error;
    if (!buildtools::readWholeFile(path, text, error)) return "open <" + path + ">";
    // A transform that changed nothing returns success without writing the file.
    if (!transform(text, result)) return {};
    if (const AtomicWriteResult written = writeFileAtomically(path, result); !written.ok)
        return "write <" + path + "> " + atomicWriteError(path, written);
    return {};
}

}  // namespace

bool fixLineStabs(std::string_view text, std::string& fixed) {
    fixed.clear();
    fixed.reserve(text.size());
    bool changed = false;
    forEachLine(text, [&](std::string_view l) {
        std::size_t at = l.find(".stabn");
        while (at != std::string_view::npos) {
            // At least one blank must follow ".stabn" (p > blanks), so ".stabn68,0,..." is left
            // alone.
            std::size_t p = at + 6;
            std::size_t blanks = p;
            while (p < l.size() && isBlank(l[p])) ++p;
            if (p > blanks && l.substr(p, 5) == "68,0,") {
                std::string line(l);
                // p + 3 is the 0 of "68,0,". The line is cut at the first '-' after it, so
                // "\t.stabn\t68,0,9,.LM1-.LFBB1" becomes "\t.stabn\t68,1,9,.LM1".
                line[p + 3] = '1';
                std::size_t minus = line.find('-', p + 4);
                if (minus != std::string::npos) line.resize(minus);
                fixed += line;
                fixed += '\n';
                changed = true;
                // Only the first matching ".stabn" on a line is rewritten.
                return;
            }
            // A non-matching occurrence is skipped, and the search continues from the next
            // character.
            at = l.find(".stabn", at + 1);
        }
        fixed += l;
        fixed += '\n';
    });
    return changed;
}

bool cleanListing(std::string_view text, std::string& cleaned) {
    cleaned.clear();
    cleaned.reserve(text.size());
    bool leftOut = false;
    bool anyWritten = false;
    long long lastWritten = 0;
    forEachLine(text, [&](std::string_view l) {
        long long number = leadingNumber(l);
        // A line with no number reads as 0. The first such line is kept, but a second one in a row
        // repeats 0 and is dropped. lastWritten only changes on lines that are written.
        if (number < 0 || (anyWritten && number == lastWritten)) {
            leftOut = true;
            return;
        }
        cleaned += l;
        cleaned += '\n';
        lastWritten = number;
        anyWritten = true;
    });
    return leftOut;
}

std::string fixLineStabsInFile(const std::string& path) { return rewrite(path, fixLineStabs); }

std::string cleanListingFile(const std::string& path) { return rewrite(path, cleanListing); }

}  // namespace vorn::chipmake
