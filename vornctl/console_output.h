// Where vornctl prints: the core's messages go to standard error, results to standard output.
//
// ConsoleOutput is the TermOutput the link, the receive thread and the transfers print through.
// The board's echoed characters are not shown (commands print the lines they care about). With
// --quiet the messages are kept back and shown only when the command fails, so a failure is never
// silent. Every method may be called from any thread.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/term_output.h"

class ConsoleOutput : public TermOutput {
public:
    explicit ConsoleOutput(bool quiet) : quiet_(quiet) {}

    void termPutChar(char) override {}
    void termFlush() override {}
    void termMessage(std::string_view line) override;
    void logWrite(char, std::string_view) override {}

    // A message of vornctl itself (always shown, e.g. the reason of a failure).
    void error(std::string_view line);
    // Results on standard output.
    void result(std::string_view text);
    // The held-back messages of a quiet run, shown when the command failed.
    void showHeldBack();
    // Messages printed so far (also the held-back ones), for commands that look at them.
    std::vector<std::string> messages() const;
    // While capturing, messages are collected and not printed (config diff's difference lines).
    void setCapturing(bool capturing);
    std::vector<std::string> takeCaptured();

    bool quiet() const { return quiet_; }

private:
    mutable std::mutex mutex_;
    bool quiet_;
    bool capturing_ = false;
    std::vector<std::string> all_;
    std::vector<std::string> heldBack_;
    std::vector<std::string> captured_;
};
