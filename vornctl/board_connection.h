// The link to the board for one vornctl command: a board session for the serial port (--port) or
// a TCP connection (--tcp), whose receive thread cuts the board's output into lines.
//
// A command subscribes the line handlers it needs (session.subscribeLines) before
// startReceiving(); every line for the configuration handlers also lands in a list that waitForLine
// and collectLines read, so a command can wait for an answer without sleeping blindly. The link is
// closed and the thread stopped when the connection ends.
//
// identify() names the board the way VornTerm learns it: "conf", whose listing starts with the
// identity line, read to its end so that no listing line is taken for the answer of what the
// command sends next. Without --baud on a serial port it tries the boards' default speeds in turn
// (115200 for model S, 9600 for E, F and 2) and leaves the port at the one the board answered at;
// before the second try a bare line end clears what the wrong speed left in the board's command
// line. --model (and --firmware) name the board instead, and nothing is asked.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "config/board_identity.h"
#include "core/catalogue.h"
#include "core/link.h"
#include "core/receiver.h"
#include "session/board_session.h"
#include "vornctl/cli.h"
#include "vornctl/console_output.h"

class BoardConnection {
public:
    BoardConnection(const GlobalOptions& options, ConsoleOutput& console);
    ~BoardConnection();
    BoardConnection(const BoardConnection&) = delete;
    BoardConnection& operator=(const BoardConnection&) = delete;

    // Opens the port or connects; false with the reason printed (a usage problem such as no port
    // given is reported by the caller through needsPort()).
    bool open();
    // Starts the receive thread with the handlers subscribed so far; lines the configuration
    // handlers see are also kept for waitForLine.
    void startReceiving();

    // The number of lines received so far; pass it to waitForLine to see only later lines.
    std::uint64_t lineMark();
    // Waits until a line after mark satisfies match (at most timeoutMs); the line or nothing.
    std::optional<std::string> waitForLine(std::uint64_t mark, const std::function<bool(const std::string&)>& match,
                                           int timeoutMs);
    // The lines after mark, waiting until firstWaitMs passed without any, or until quietMs passed
    // after the last one.
    std::vector<std::string> collectLines(std::uint64_t mark, int firstWaitMs, int quietMs);

    // The board's identity: from --model/--firmware, or from the identity line of its listing
    // (speeds tried as above). Nothing, with the reason printed, when the board did not answer.
    std::optional<BoardIdentity> identify();

    // How long one try waits for the identity line, and how long the listing may pause before it
    // counts as ended (after its last counter, "uc", a short pause ends it).
    int identityWaitMs = 3000;
    int listingQuietMs = 1000;
    int listingEndQuietMs = 50;

    Catalogue texts;
    BoardSession session;
    Link& link = session.link;
    Receiver& rx = session.rx;

private:
    void keepLine(const std::string& line);
    // One try at the link's current speed: "conf" (after a line end when clearFirst), the identity
    // line within identityWaitMs, then the rest of the listing until it pauses.
    std::optional<BoardIdentity> listingIdentity(bool clearFirst);
    void waitForListingEnd();
    // Waits until the receive thread has counted the lines kept so far, so that a reply wait armed
    // next (replyArm) looks only at lines still to come.
    void syncWithReceiver();

    const GlobalOptions& options_;
    ConsoleOutput& console_;
    std::mutex linesMutex_;
    std::condition_variable linesChanged_;
    std::deque<std::string> lines_;     // the latest lines (at most kKeep)
    std::uint64_t lineCount_ = 0;       // lines ever kept
    std::uint64_t lastKeptNumber_ = 0;  // the receive thread's number of the last kept line
    static constexpr std::size_t kKeep = 20000;
};

// The opened link for a command that needs one: prints a usage note and returns kExitUsage when
// neither --port nor --tcp was given, kExitFailed when the link did not open, else kExitOk.
int openBoard(const GlobalOptions& options, BoardConnection& board, ConsoleOutput& console);
