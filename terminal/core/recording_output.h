// A TermOutput for tests: records message lines, echoed characters and log texts, and lets a test
// wait until a message appears. Safe to use from several threads.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/term_output.h"

class RecordingOutput : public TermOutput {
public:
    void termPutChar(char c) override;
    void termFlush() override;
    void termMessage(std::string_view line) override;
    void logWrite(char marker, std::string_view text) override;
    void setLinkOpen(bool open) override;
    void closeLogUntilChosen() override;

    std::vector<std::string> messages() const;
    std::string echoed() const;                // every character put, as received
    std::vector<std::string> log() const;      // each logWrite as marker followed by text
    int count(std::string_view prefix) const;  // messages starting with prefix
    bool linkOpen() const;
    int flushes() const;
    void clear();
    // Wait until a message starting with prefix has been printed (at most timeoutMs).
    bool waitForMessage(std::string_view prefix, int timeoutMs);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> messages_;
    std::string echoed_;
    std::vector<std::string> log_;
    bool linkOpen_ = false;
    int flushes_ = 0;
};
