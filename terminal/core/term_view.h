// The terminal view's text and its output buffer, without a window: any thread puts characters
// (folded line ends, control characters as carets) into a small buffer that a flush moves into the
// view text in one piece; the text is trimmed when it grows past 15000 characters.
//
// TermView is the program's TermOutput: message lines, the log (TermLog) and the writable state go
// through it. The window reads the text with termViewSnapshot when told by onChanged, which is
// called after each flush from whatever thread flushed and must only post (never wait).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "term_log.h"
#include "term_output.h"

class TermView : public TermOutput {
public:
    static constexpr std::size_t kBufferSize = 500;
    static constexpr std::size_t kTrimAt = 15000;
    static constexpr std::size_t kTrimBy = 7500;
    static constexpr std::size_t kMessageMax = 199;

    TermView();

    void termPutChar(char c) override;
    void termFlush() override;
    void termMessage(std::string_view line) override;
    void logWrite(char marker, std::string_view text) override;
    void setLinkOpen(bool open) override;
    void closeLogUntilChosen() override;

    // Empty the view and the buffer (menu "Clear").
    void termClear();
    // Remove the last shown character when it is not a line end (the local echo of Backspace).
    void termEraseLast();

    struct Snapshot {
        std::string text;              // the view's whole text (CR LF line ends)
        std::uint64_t generation = 0;  // changes whenever text was removed (trim, clear, erase)
        std::uint64_t appended = 0;    // characters appended since the view began
    };
    Snapshot snapshot() const;
    std::string text() const;
    bool linkOpen() const { return linkOpen_.load(); }

    // "int: %d %d %d %d %d": dropped when full, first waits, second waits, dropped under
    // contention, flushes skipped.
    std::string countersText() const;

    TermLog& log() { return log_; }

    // Called after the view text changed (any thread); must return at once.
    std::function<void()> onChanged;
    // Called when the writable state changed (any thread); must return at once.
    std::function<void(bool open)> onLinkOpenChanged;
    // Called when a log that the mode asks for could not be opened; may print.
    std::function<void(const std::string& path)> onLogOpenFailed;

private:
    void putLocked(unsigned char c);
    void flushLocked();
    void applyLogMode();

    mutable std::mutex mutex_;
    char buffer_[kBufferSize + 16];
    std::size_t fill_ = 0;
    bool lineEnded_ = false;
    bool crSeen_ = false;
    std::string text_;
    std::uint64_t generation_ = 0;
    std::uint64_t appended_ = 0;
    std::atomic<unsigned> counters_[5];
    std::atomic<bool> linkOpen_{false};
    TermLog log_;
};

// The main window's title: "<product> Terminal 1404", or "ARM Compile Download Terminal 1404".
std::string terminalTitle(const std::string& productName, bool armcdtMode);
