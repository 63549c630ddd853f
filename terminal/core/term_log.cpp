// The terminal log file.
#include "term_log.h"

TermLog::TermLog(std::string path) : path_(std::move(path)), clock_(localTimeNow) {}

TermLog::~TermLog() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

void TermLog::setPath(std::string path) {
    std::lock_guard lock(mutex_);
    closeLocked();
    path_ = std::move(path);
}

void TermLog::setClock(std::function<LocalTime()> clock) {
    std::lock_guard lock(mutex_);
    // An empty function restores localTimeNow, so clock_ is never empty when write calls it.
    clock_ = clock ? std::move(clock) : std::function<LocalTime()>(localTimeNow);
}

int TermLog::setMode(int mode) {
    std::lock_guard lock(mutex_);
    // Any value outside 0 to 2 becomes 0, e.g. setMode(5) closes the file and returns 1.
    mode_ = (mode >= 0 && mode <= 2) ? mode : 0;
    return applyModeLocked();
}

int TermLog::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

int TermLog::applyMode() {
    std::lock_guard lock(mutex_);
    return applyModeLocked();
}

int TermLog::applyModeLocked() {
    if (mode_ == 0) {
        closeLocked();
        return 1;
    }
    // An open file is kept; setPath and closeUntilChosen close it, so the next apply reopens.
    if (file_) return 1;
    if (path_.empty()) return 0;
    // Appends in binary mode so earlier logs stay and line ends are written unchanged.
    file_ = std::fopen(path_.c_str(), "ab");
    return file_ ? 1 : 0;
}

void TermLog::closeLocked() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void TermLog::closeUntilChosen() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

int TermLog::erase() {
    std::lock_guard lock(mutex_);
    closeLocked();
    if (!path_.empty()) std::remove(path_.c_str());
    // Forgetting the last marker and line state makes the first text of the new file get its
    // marker and, in mode 2, its stamp.
    lastMarker_ = '\0';
    lineEnded_ = true;
    return applyModeLocked();
}

bool TermLog::isOpen() const {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

void TermLog::write(char marker, std::string_view text) {
    std::lock_guard lock(mutex_);
    // Single characters are folded like the view's line ends: CR becomes LF, an LF right after it
    // is dropped.
    if (text.size() == 1) {
        if (text[0] == '\n' && crSeen_) {
            text = {};
            crSeen_ = false;
        } else if (text[0] == '\r') {
            text = "\n";
            crSeen_ = true;
        } else {
            crSeen_ = false;
        }
    } else {
        crSeen_ = false;
    }
    // The folding above runs even when nothing is logged, so a CR passed while closed still
    // swallows the LF after it.
    if (!file_ || mode_ == 0) return;
    if (lineEnded_ && mode_ == 2 && !text.empty()) {
        // A stamp is written only at the start of a line, so characters written one by one share
        // the first one's stamp.
        const std::string stamp = dateText(clock_()) + " ";
        std::fwrite(stamp.data(), 1, stamp.size(), file_);
    }
    if (marker != lastMarker_ && !text.empty()) {
        std::fputc(marker, file_);
        lastMarker_ = marker;
    }
    if (text.empty()) return;  // an empty view may hold no pointer at all
    std::fwrite(text.data(), 1, text.size(), file_);
    lineEnded_ = text.back() == '\n';
}

void TermLog::flush() {
    std::lock_guard lock(mutex_);
    if (file_) std::fflush(file_);
}
