// The progress bar of long commands (flash, upload) on standard error: percent (when the total is
// known), bytes per second and time left, redrawn at most ten times a second on one line.
//
// progressText forms the line from plain numbers (tested alone); ProgressBar keeps the start time
// and draws only when enabled (standard error is a terminal and --quiet was not given).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// "[#####.....]  45%  11520 B/s  0:07 left" with a known total, "12345 B  11520 B/s" without.
// unit names what is counted ("B", "lines"); rate and time left are left out while elapsedMs is 0.
std::string progressText(std::int64_t done, std::int64_t total, std::int64_t elapsedMs, const char* unit = "B");

class ProgressBar {
public:
    ProgressBar(bool enabled, std::int64_t total, const char* unit = "B");
    ~ProgressBar();
    void update(std::int64_t done);
    // Clears the line (the command's last message follows on a clean line).
    void finish();
    static bool stderrIsTerminal();
    // True while a bar is on the screen: a message printed meanwhile clears its line first.
    static bool lineShown();

private:
    bool enabled_;
    std::int64_t total_;
    const char* unit_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};
