// Copying a PC file into a file on the board's memory card (the body of transfer job 702).
//
// The board's "fd" command: "fd <name>" opens the card file (answered "Ok" through the receive
// thread), then each piece of up to 27 bytes goes as "fd +" with the bytes and their checksum in
// hexadecimal, acknowledged by "ok" (either case, an optional CR, then LF), which the transfer reads
// itself while it holds the link (TransferLink's pause handshake); "fd !<bytes> <sum>" closes the
// file and the board checks count and sum ("Ok").
// A line that is not acknowledged is sent again (three attempts); a penalty counter (+3 per failure,
// -1 per new piece, stop at 100) ends a transfer whose line has gone bad. A transfer with a piece
// given up, a stop request or any failed step is reported as failed, never as a normal end.
// Card names are checked before anything is sent (cardNameProblem): the name goes into a board
// command line, where ';' or a line end would run further commands.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "core/term_output.h"
#include "transfer/transfer_link.h"

inline constexpr std::size_t kCardPieceBytes = 27;
inline constexpr std::size_t kCardNameMax = 64;

// How far a card download is: bytes acknowledged so far, the host file's size, time since start.
struct CardProgress {
    std::int64_t bytes = 0;
    std::int64_t total = 0;
    double seconds = 0;
};

// The progress field's text: "12345 45% 4800 B/s" (the rate once a tenth of a second has passed).
std::string cardProgressText(const CardProgress& p);

struct CardDownload {
    TransferLink* link = nullptr;      // required: raw writes and reads, the pause handshake
    TermOutput* out = nullptr;         // required
    const Catalogue* texts = nullptr;  // required
    // Print the line (unless quiet), send it with "\n" and wait for "Ok" on the receive thread.
    std::function<int(std::string_view line)> sendLineAwaitOk;  // required
    std::function<void(bool quiet)> setQuiet;                   // the receive side's quiet flag
    const std::atomic<bool>* stopRequest = nullptr;
    bool verbose = false;
    std::function<void(const CardProgress&)> progress;

    int ackTimeoutMs = 1000;     // first byte of an acknowledgement
    int ackNextTimeoutMs = 200;  // the bytes after it
    int drainTimeoutMs = 10;     // dropping the rest of a bad answer
};

// What a finished card download did (for tests and the report line).
struct CardDownloadResult {
    bool ok = false;
    bool sent = false;       // something went to the board
    std::int64_t bytes = 0;  // total bytes and byte sum as sent in "fd !"
    std::int64_t sum = 0;
    int retries = 0;
    int piecesGivenUp = 0;
    bool stopped = false;
};

// Empty when the name may go to the board; else why not (for tests; the message is MfdBadName).
std::string cardNameProblem(std::string_view name);
// A card name proposed for a host file: its file name part, cut to kCardNameMax, with characters
// a card name may not hold replaced by '_'.
std::string proposeCardName(std::string_view hostPath);
// The data line of one piece: "fd +", the bytes as "%02X" pairs, the checksum pair.
std::string cardDataLine(const unsigned char* bytes, std::size_t count);

CardDownloadResult cardDownloadFile(CardDownload& d, const std::string& hostPath, const std::string& cardName);
