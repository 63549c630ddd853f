// The compile tab's output: the text of the output pane and the line-wise reading of the build's
// pipes.
//
// CompileOutput turns the build's bytes into the pane's text: CR, LF and CR LF each make one line
// break, other control characters (except tab) show as "^X". The pane keeps at most kMaxChars
// characters: older text is dropped at a line start and the text then begins with the
// "[output truncated]" line, so the tail, where a build's errors are, is always shown.
// PipeLines hands on whole lines from the bytes a pipe delivered; a partial line waits one poll
// (the rest of it may come) and is handed on at the next poll.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CompileOutput {
public:
    static constexpr std::size_t kMaxChars = 19980;

    explicit CompileOutput(std::string truncatedNote = "[output truncated]") : note_(std::move(truncatedNote)) {}
    void append(std::string_view bytes);
    void clear();
    // The pane's text, line breaks as '\n'.
    std::string text() const;
    bool truncated() const { return truncated_; }
    std::size_t lineBreaks() const { return breaks_; }  // every break appended since clear()

private:
    void limit();

    std::string note_;
    std::string body_;
    bool truncated_ = false;
    bool afterCr_ = false;
    std::size_t breaks_ = 0;
};

class PipeLines {
public:
    // Bytes read from the pipe, kept until they are handed on.
    void add(std::string_view bytes) { pending_.append(bytes); }
    // One poll: the whole lines waiting, and a partial line that already waited one poll.
    std::string take();
    // Everything waiting (the build has ended).
    std::string takeAll();
    bool empty() const { return pending_.empty(); }

private:
    std::string pending_;
    bool partialSeen_ = false;
};
