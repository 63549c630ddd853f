/*
 * CompileOutput::append turns CR, LF and CR LF into single '\n' breaks and control bytes into
 * caret pairs. limit then trims the front so the kept text plus the note fits kMaxChars, and text
 * puts the note first once anything was dropped. PipeLines::take hands on whole lines and lets a
 * trailing partial line wait exactly one poll.
 */
#include "transfer/compile_output.h"
#include <utility>

void CompileOutput::append(std::string_view bytes) {
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // The break was already made at the CR; afterCr_ persists between calls, so a CR LF split
        // across two appends still makes one break.
        if (c == '\n' && afterCr_) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = c == '\r';
        if (c == '\r' || c == '\n') {
            body_ += '\n';
            ++breaks_;
        } else if (c < 32 && c != '\t') {
            body_ += '^';
            // Adding 64 maps a control byte to its caret letter, e.g. 0x07 becomes "^G".
            body_ += static_cast<char>(c + 64);
        } else {
            body_ += ch;
        }
    }
    limit();
}

void CompileOutput::limit() {
    const std::size_t noteSize = note_.size() + 1;
    if (body_.size() + (truncated_ ? noteSize : 0) <= kMaxChars) return;
    truncated_ = true;
    std::size_t cut = body_.size() - (kMaxChars - noteSize);
    // Start at a line when one starts in the last part of what is dropped.
    const std::size_t nl = body_.find('\n', cut);
    // The cut moves to the next line start only when that is under 200 characters further on, so
    // the extra loss stays small.
    if (nl != std::string::npos && nl + 1 - cut < 200) cut = nl + 1;
    body_.erase(0, cut);
}

void CompileOutput::clear() {
    body_.clear();
    truncated_ = false;
    afterCr_ = false;
    breaks_ = 0;
}

std::string CompileOutput::text() const { return truncated_ ? note_ + '\n' + body_ : body_; }

std::string PipeLines::take() {
    const std::size_t nl = pending_.rfind('\n');
    std::string taken;
    if (nl != std::string::npos) {
        taken = pending_.substr(0, nl + 1);
        pending_.erase(0, nl + 1);
        partialSeen_ = false;
    }
    if (pending_.empty()) {
        partialSeen_ = false;
    } else if (partialSeen_ && taken.empty()) {
        taken = std::move(pending_);
        pending_.clear();
        partialSeen_ = false;
    } else {
        partialSeen_ = true;
    }
    return taken;
}

std::string PipeLines::takeAll() {
    partialSeen_ = false;
    return std::exchange(pending_, std::string());
}
