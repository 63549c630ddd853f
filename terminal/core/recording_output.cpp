// Recording TermOutput for tests; see recording_output.h.
#include "core/recording_output.h"

#include <chrono>

// Every method takes mutex_, so a test thread can read the records while the code under test
// writes them from another thread.
void RecordingOutput::termPutChar(char c) {
    std::lock_guard<std::mutex> lock(mutex_);
    echoed_.push_back(c);
}

void RecordingOutput::termFlush() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++flushes_;
}

// The lock is released before notify_all, so a waiter woken in waitForMessage can take it at once.
// Only this method notifies, so the other records never wake a waiter.
void RecordingOutput::termMessage(std::string_view line) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.emplace_back(line);
    }
    changed_.notify_all();
}

void RecordingOutput::logWrite(char marker, std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A marker 'x' with text "abc" is stored as "xabc".
    log_.push_back(std::string(1, marker) + std::string(text));
}

void RecordingOutput::setLinkOpen(bool open) {
    std::lock_guard<std::mutex> lock(mutex_);
    linkOpen_ = open;
}

// Records nothing.
void RecordingOutput::closeLogUntilChosen() {}

// The getters return copies taken under the lock, so the caller keeps a snapshot that later writes
// do not change.
std::vector<std::string> RecordingOutput::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

std::string RecordingOutput::echoed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return echoed_;
}

std::vector<std::string> RecordingOutput::log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

// substr clamps to the message's length, so a message shorter than prefix never matches. An empty
// prefix counts every message.
int RecordingOutput::count(std::string_view prefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& m : messages_)
        if (std::string_view(m).substr(0, prefix.size()) == prefix) ++n;
    return n;
}

bool RecordingOutput::linkOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return linkOpen_;
}

int RecordingOutput::flushes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return flushes_;
}

// linkOpen_ and flushes_ are left as they are.
void RecordingOutput::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
    echoed_.clear();
    log_.clear();
}

// The predicate is checked before the first wait, so a message recorded earlier returns true at
// once. False means the timeout passed with no matching message.
bool RecordingOutput::waitForMessage(std::string_view prefix, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const auto& m : messages_)
            if (std::string_view(m).substr(0, prefix.size()) == prefix) return true;
        return false;
    });
}
