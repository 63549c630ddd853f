// The simulated board as a state machine without I/O: bytes from the PC go in with
// boardReceive, and what the board sends comes out of boardNextChunk as data, pauses (a reply
// cut across bursts) and line-speed changes (bi=, boot loader), in order. A transport paces the
// data at the board's current speed; tests read the chunks directly.
//
// The board runs its command line (commands joined by ';', ended by LF or CR), lists and sets
// its configuration, answers channel value requests, enters its boot loader with "dl" (model S:
// then the processor's ROM monitor with "samba", rom_monitor.h), and sends
// memory-card files with "up" and takes files with "fd". Faults (silence, a wrong reply, garbage, cut replies, a loader
// that stops acknowledging) are part of the options, and so is every reply beyond the documented
// exchanges ("ver", the clock read-back, "help", the "ok" after an upload, the wordings of refusals).
#pragma once

#include "acquisition.h"
#include "board_clock.h"
#include "board_model.h"
#include "boot_loader.h"
#include "card_download.h"
#include "memory_card.h"
#include "param_set.h"
#include "rom_monitor.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::boardsim {

struct BoardOptions {
    Model model = Model::S;
    int firmwareVersion = 1404;
    std::string product = "VornLog";
    int baud = 0;                // line speed at start; 0: the model's default
    bool echo = false;           // echo received bytes (the board normally does not)
    bool strict = false;         // unknown ids answered "Error" instead of "Ok"
    bool factoryStart = false;   // start with factory values instead of a board in use
    bool slowLoader = false;     // model E: the older 9600-baud loader ("Download")
    bool lfOnly = false;         // end lines with LF alone instead of CR LF
    long long clockOffsetS = 0;  // the clock starts this many seconds off the host's local time
    // Replies beyond the board's documented exchanges: each is off (or neutral) unless asked for,
    // so that no program comes to rely on one that a real board may not give.
    bool answerVer = false;                           // "ver": the identity line
    bool answerTi = false;                            // "ti", "ti ms": the clock report
    bool reportClock = false;                         // a line that sets the clock is answered with the clock report
    bool uploadOk = false;                            // "ok" after an upload's end line and after an upload refusal
    bool answerHelp = false;                          // "help [id]": the command list or a parameter's description
    std::string missingFileReply = "file not found";  // "up NAME" when NAME is not on the card
    std::string noCardReply = "no card";              // "up" or "ls" while no card is in
    std::string refusalReply = "Error";               // an item or argument the board refuses
    std::optional<std::string> unknownReply;          // a command the board does not know (silence)
    // Faults.
    bool noReply = false;                  // send nothing at all
    std::optional<std::string> replyText;  // answer this line instead of "Ok"
    bool garbage = false;                  // put random bytes in front of every reply line
    bool split = false;                    // cut every reply line in two bursts 150 ms apart
    bool zeroInReplies = false;            // a zero byte in the middle of every reply line
    long ackStopAfter = -1;                // boot loader: stop acknowledging after this many blocks
    // Card file download ("fd +" data lines).
    enum class FdAck { Board, Upper, Lower };
    FdAck fdAck = FdAck::Board;  // Upper: "OK\r\n", Lower: "ok\n", Board: "ok" and the board's line end
    bool fdSilent = false;       // data lines get no answer ("fd <name>" and "fd !" still do)
    long fdGarbleAt = -1;        // the k-th data line (from 1) is taken as damaged, once: not
                                 // stored, its acknowledgement garbled
    std::uint32_t seed = 1;      // random source of the garbage
    MonitorOptions monitor;      // model S ROM monitor ("dl", then "samba") and its faults
    // --raw aN=V: channels whose raw value is pinned instead of made up.
    std::map<int, long> pinnedRaw;
    // Faults of the factory-test fixture.
    std::vector<RecordOverride> recordOverrides;  // record columns that read a given value
    int misreadChannel = -1;                      // this channel's resolution ("ar") reads out of range
    bool misreadAlways = false;                   // on every "ar", not only on the first
    long diskRetries = 0;                         // "d" reports dr= this
    long long clockSkewS = 0;                     // after "ti=" the clock stands this many seconds off the time set
    std::optional<long> temperature;              // "t" reports t= this (default 24)
    std::optional<double> supply;                 // model S "t" reports v= this (default 12.10)
    // --wave: raw values follow a sine over time, a different period per channel.
    bool wave = false;
};

// One piece of the board's output.
struct OutChunk {
    enum class Kind {
        Data,        // bytes on the line
        Pause,       // the line stays quiet for `value` milliseconds
        Baud,        // from here on the board sends and receives at `value` baud
        LoaderLeft,  // the boot loader was left: its flash is complete
    };
    Kind kind = Kind::Data;
    std::string data;
    int value = 0;
};

inline constexpr int kSplitPauseMs = 150;
inline constexpr std::size_t kMaxCommandLine = 1000;

struct Board {
    BoardOptions options;
    CardStore* card = nullptr;  // none: "up" reports no card
    ParamSet params;
    int baud = 0;            // current line speed of the board
    std::string lineBuffer;  // command line being received
    char lastReceived = 0;   // for the echo of CR LF as one line end
    bool inLoader = false;
    int baudBeforeLoader = 0;
    BootLoader loader;
    FlashMemory flash;
    bool inMonitor = false;  // the processor's ROM monitor runs (model S)
    RomMonitor monitor;
    std::int64_t monoMs = 0;       // monotonic time in ms, kept current by whoever drives the board
    std::optional<Upload> upload;  // an "up" that is sending
    bool uploadInterrupted = false;
    std::string deferredCommands;  // rest of the line that started the upload
    std::string heldInput;         // received while the upload runs, read after it
    bool logging = false;          // "go" .. "st"
    std::int64_t loggingSinceMs = 0;
    int resolutionRuns = 0;  // "ar" answered so far (the misread fault counts them)
    CardDownload download;   // an "fd" that is receiving
    long fdDataLines = 0;    // data lines received since start (the garble fault counts them)
    BoardClock clock;
    std::int64_t hostTimeMs = 0;  // host's local wall time, kept current by whoever drives the board
    std::deque<OutChunk> out;
    std::minstd_rand random;
    std::uint64_t sent = 0;  // data bytes handed out so far
};

// A board in its start state (identity, configuration, flash erased).
void initBoard(Board& board, const BoardOptions& options, CardStore* card = nullptr);

// Bytes received from the PC.
void boardReceive(Board& board, std::string_view bytes);

// Time passes (the ROM monitor's XMODEM invitations and time-outs); `monoMs` becomes nowMs.
void boardTick(Board& board, std::int64_t nowMs);

// When boardTick next has something to do (monotonic ms); -1 when never.
std::int64_t boardNextWakeMs(const Board& board);

// Forgets a half-received command line and pending output, as when the line was unplugged.
void boardLineReset(Board& board);

// True when output is waiting.
bool boardHasOutput(Board& board);

// Takes the next chunk; a Data chunk holds at most maxData bytes (the rest stays queued).
// Returns false when nothing is waiting.
bool boardNextChunk(Board& board, std::size_t maxData, OutChunk& chunk);

// Data bytes queued before the next non-data chunk (what can be sent without waiting).
std::size_t boardPendingData(const Board& board);

// Everything the board has to send now, as one string (pauses and speed changes skipped).
std::string boardDrain(Board& board);

// The flash as stored: the loader's area for the address-echo loaders, the bytes written so far
// (whole blocks) for the block loader.
std::string flashImage(const Board& board);

}  // namespace vorn::boardsim
