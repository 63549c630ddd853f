// The terminal view's buffer and text.
#include "term_view.h"

#include "product_identity.h"
#include "text_encoding.h"

TermView::TermView() {
    for (auto& c : counters_) c = 0;
}

void TermView::termPutChar(char ch) {
    {
        // Tries the lock first so contention can be counted in counters_[1] before waiting.
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) {
            ++counters_[1];  // another thread is filling or moving the buffer: wait for it
            lock.lock();
        }
        putLocked(static_cast<unsigned char>(ch));
    }
}

void TermView::putLocked(unsigned char c) {
    if (c == 0) return;
    // A CR becomes a line end and sets crSeen_; a second CR or an LF right after it is dropped, so
    // CR LF, CR CR LF, CR and LF each give one line.
    if (c == 13) {
        if (crSeen_) return;
        crSeen_ = true;
        c = 10;
    } else if (c == 10) {
        if (crSeen_) {
            crSeen_ = false;
            return;
        }
    } else {
        crSeen_ = false;
    }
    // Moves the buffer when fewer than 10 places are free, so the up to two bytes below always
    // fit; e.g. at fill_ 491 it flushes first.
    if (fill_ + 10 > kBufferSize) flushLocked();
    lineEnded_ = false;
    if (c == 10) {
        buffer_[fill_++] = '\r';
        buffer_[fill_++] = '\n';
        lineEnded_ = true;
    } else if (c < 32 && c != 9) {
        buffer_[fill_++] = '^';
        buffer_[fill_++] = static_cast<char>(c + 64);
    } else {
        buffer_[fill_++] = static_cast<char>(c);
    }
}

void TermView::termFlush() {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        // onChanged fires only when something was moved, but the log is flushed on every call.
        changed = fill_ > 0;
        flushLocked();
    }
    log_.flush();
    if (changed && onChanged) onChanged();
}

void TermView::flushLocked() {
    if (fill_ == 0) return;
    // The size is checked before appending, so the text may pass 15000 by one buffer until the
    // next flush drops its oldest 7500 and bumps generation_.
    if (text_.size() >= kTrimAt) {
        text_.erase(0, kTrimBy);
        ++generation_;
    }
    text_.append(buffer_, fill_);
    appended_ += fill_;
    fill_ = 0;
}

void TermView::termMessage(std::string_view message) {
    // The program's texts are UTF-8; the view and the log hold 8-bit text like the board's.
    const std::string converted = latin1FromUtf8(message);
    std::string_view line = converted;
    if (line.size() > kMessageMax) line = line.substr(0, kMessageMax);
    {
        std::lock_guard lock(mutex_);
        // A line left open by board text is ended first, so the message stands on its own line.
        if (!lineEnded_) putLocked(10);
        for (char c : line) putLocked(static_cast<unsigned char>(c));
        putLocked(10);
        flushLocked();
    }
    std::string logged(line);
    logged += '\n';
    // Logged with marker ' ' after the view lock is released; TermLog takes its own lock.
    log_.write(' ', logged);
    log_.flush();
    if (onChanged) onChanged();
}

void TermView::logWrite(char marker, std::string_view text) { log_.write(marker, text); }

void TermView::setLinkOpen(bool open) {
    linkOpen_ = open;
    // A log mode chosen before the port closed takes effect again when it reopens.
    if (open) applyLogMode();
    if (onLinkOpenChanged) onLinkOpenChanged(open);
}

void TermView::closeLogUntilChosen() { log_.closeUntilChosen(); }

void TermView::applyLogMode() {
    if (!log_.applyMode() && onLogOpenFailed) onLogOpenFailed(log_.path());
}

void TermView::termClear() {
    {
        std::lock_guard lock(mutex_);
        // With lineEnded_ false, the first message after Clear is preceded by an empty line.
        fill_ = 0;
        text_.clear();
        ++generation_;
        lineEnded_ = false;
        crSeen_ = false;
    }
    if (onChanged) onChanged();
}

void TermView::termEraseLast() {
    {
        std::lock_guard lock(mutex_);
        flushLocked();
        // Line ends and empty text are left alone, so Backspace never joins lines.
        if (text_.empty() || text_.back() == '\n') return;
        text_.pop_back();
        ++generation_;
    }
    if (onChanged) onChanged();
}

TermView::Snapshot TermView::snapshot() const {
    std::lock_guard lock(mutex_);
    return {text_, generation_, appended_};
}

std::string TermView::text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

std::string TermView::countersText() const {
    return "int: " + std::to_string(counters_[0].load()) + " " + std::to_string(counters_[1].load()) + " " +
           std::to_string(counters_[2].load()) + " " + std::to_string(counters_[3].load()) + " " +
           std::to_string(counters_[4].load());
}

std::string terminalTitle(const std::string& productName, bool armcdtMode) {
    const std::string version = std::to_string(ProductIdentity::kVersion);
    if (armcdtMode) return "ARM Compile Download Terminal " + version;
    return productName + " Terminal " + version;
}
