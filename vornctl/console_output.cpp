/*
 * Every ConsoleOutput method takes the same mutex, so lines from the receive thread and from the
 * command's own thread never mix within a line. A core message is first recorded, then goes to
 * capture or, in a quiet run, to the held-back list, and otherwise to standard error. Errors skip
 * capture and quiet and are always printed. Results go to standard output and are flushed at once.
 */
#include "vornctl/console_output.h"

#include <cstdio>

#include "vornctl/progress_bar.h"

void ConsoleOutput::termMessage(std::string_view line) {
    std::lock_guard lock(mutex_);
    // Recorded before the capture and quiet checks, so messages() sees captured and held-back
    // lines too.
    all_.emplace_back(line);
    if (capturing_) {
        captured_.emplace_back(line);
        return;
    }
    if (quiet_) {
        heldBack_.emplace_back(line);
        return;
    }
    // Returns to the start of the bar's line and clears it, so the message does not run into the
    // bar.
    if (ProgressBar::lineShown()) std::fputs("\r\033[K", stderr);  // the bar is drawn again after it
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

void ConsoleOutput::error(std::string_view line) {
    std::lock_guard lock(mutex_);
    all_.emplace_back(line);
    if (ProgressBar::lineShown()) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

void ConsoleOutput::result(std::string_view text) {
    std::lock_guard lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void ConsoleOutput::showHeldBack() {
    std::lock_guard lock(mutex_);
    for (const auto& line : heldBack_) std::fprintf(stderr, "%s\n", line.c_str());
    heldBack_.clear();
    std::fflush(stderr);
}

std::vector<std::string> ConsoleOutput::messages() const {
    std::lock_guard lock(mutex_);
    return all_;
}

void ConsoleOutput::setCapturing(bool capturing) {
    std::lock_guard lock(mutex_);
    capturing_ = capturing;
}

std::vector<std::string> ConsoleOutput::takeCaptured() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    lines.swap(captured_);
    return lines;
}
