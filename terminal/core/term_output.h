// Where VornTerm prints: the terminal view's output buffer and the log file.
//
// The link layer, the receive thread and the transfers never touch a window; they print through a
// TermOutput. The GUI supplies one backed by the terminal view; tests and console use supply
// StdoutTermOutput or a recorder of their own. Every method may be called from any thread.
#pragma once

#include <string>
#include <string_view>

class TermOutput {
public:
    virtual ~TermOutput() = default;

    // One received or typed character into the view's buffer (line-end folding, carets).
    virtual void termPutChar(char c) = 0;
    // Move what is buffered into the view.
    virtual void termFlush() = 0;
    // One message line of the program: at most 199 characters, on a line of its own, logged
    // with the direction marker ' '.
    virtual void termMessage(std::string_view line) = 0;
    // Text for the log file with its direction marker: '>' sent, '<' received line, ' ' message.
    virtual void logWrite(char marker, std::string_view text) = 0;
    // The link was opened or closed: the view becomes writable or read-only.
    virtual void setLinkOpen(bool open) { (void)open; }
    // The port was closed: the log file stays closed until a log mode is chosen again.
    virtual void closeLogUntilChosen() {}
};

// printf-style formatting into a std::string. The format must be a literal of the program, never
// outside input: pass outside texts as "%s" arguments.
std::string strFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// termMessage with a format: the formatted text goes to out.termMessage.
void termMessagef(TermOutput& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Prints message lines and received text to the standard output; logs nothing. Used until the
// terminal view exists, and by console tools.
class StdoutTermOutput : public TermOutput {
public:
    void termPutChar(char c) override;
    void termFlush() override;
    void termMessage(std::string_view line) override;
    void logWrite(char, std::string_view) override {}
};
