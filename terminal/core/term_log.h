// The log file of the terminal traffic: every text written to the board ('>'), every received line
// ('<') and every message line (' ') with its direction marker where the direction changes and,
// in mode 2, a date stamp at the start of each line.
//
// TermLog owns the file. logSetMode / logApplyMode open or close it by the mode; closeUntilChosen
// (the port was closed) keeps it closed until a mode is chosen again or the port reopens; logErase
// deletes it and starts afresh. The clock is replaceable so a test can pin the stamps. Any thread
// may write; a mutex keeps lines whole.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "date_text.h"

class TermLog {
public:
    explicit TermLog(std::string path = {});
    ~TermLog();
    TermLog(const TermLog&) = delete;
    TermLog& operator=(const TermLog&) = delete;

    void setPath(std::string path);
    const std::string& path() const { return path_; }
    void setClock(std::function<LocalTime()> clock);

    // Choose a mode (0 none, 1 without date, 2 with date) and apply it. Returns 0 when the mode
    // wants a file that could not be opened (the caller reports it), else 1.
    int setMode(int mode);
    int mode() const;
    // Open or close the file as the mode says (also after closeUntilChosen). 1 fine, 0 open failed.
    int applyMode();
    // The port was closed: the file stays closed until applyMode.
    void closeUntilChosen();
    // Close and delete the file, then apply the mode again (a fresh file when the mode is not 0).
    int erase();
    bool isOpen() const;

    void write(char marker, std::string_view text);
    void flush();

private:
    int applyModeLocked();
    void closeLocked();

    mutable std::mutex mutex_;
    std::string path_;
    std::function<LocalTime()> clock_;
    std::FILE* file_ = nullptr;
    int mode_ = 0;
    char lastMarker_ = '\0';  // matches no direction: the first text gets its marker
    bool lineEnded_ = true;
    bool crSeen_ = false;
};
