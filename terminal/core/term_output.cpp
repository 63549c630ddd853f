// Formatting helpers and the standard-output sink; see term_output.h.
#include "core/term_output.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

constexpr std::size_t kMessageMax = 199;

// Formats into a 256-byte stack buffer first, using a copy because vsnprintf consumes the va_list;
// a longer result, e.g. 603 characters, is formatted again into a string of n+1 bytes with the
// untouched args, then the terminator is cut off.
std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // A negative count is a format error and gives an empty string.
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Shared by every StdoutTermOutput, since they all write to the one standard output.
std::mutex stdoutMutex;
bool stdoutLineEnded = true;
bool stdoutLastCr = false;

}  // namespace

std::string strFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    return s;
}

void termMessagef(TermOutput& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    // Cut to kMessageMax before the sink sees it, e.g. a 610-character text keeps its first 199.
    if (s.size() > kMessageMax) s.resize(kMessageMax);
    out.termMessage(s);
}

void StdoutTermOutput::termPutChar(char c) {
    std::lock_guard<std::mutex> lock(stdoutMutex);
    if (c == 0) return;
    // CR, LF and CR LF each end one line.
    if (c == '\n' && stdoutLastCr) {
        stdoutLastCr = false;
        return;
    }
    stdoutLastCr = c == '\r';
    std::fputc(c == '\r' ? '\n' : c, stdout);
    // Tracks whether output ends a line so termMessage can start on a fresh line.
    stdoutLineEnded = c == '\n' || c == '\r';
}

void StdoutTermOutput::termFlush() {
    std::lock_guard<std::mutex> lock(stdoutMutex);
    std::fflush(stdout);
}

void StdoutTermOutput::termMessage(std::string_view line) {
    std::lock_guard<std::mutex> lock(stdoutMutex);
    if (line.size() > kMessageMax) line = line.substr(0, kMessageMax);
    if (!stdoutLineEnded) std::fputc('\n', stdout);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    stdoutLineEnded = true;
}
