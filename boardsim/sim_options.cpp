/*
 * Turns the vornsim argument list into a SimOptions, and supplies the text that --help prints.
 * parseSimOptions walks the arguments once. Each flag either sets a field or takes the next
 * argument through the value and number helpers, which advance the shared index and write the
 * error text. Numbers must fill their whole argument and lie in an inclusive range for each
 * option. Parsing stops at the first bad argument, leaving the fields set so far in place. Two
 * checks that involve more than one option run only after the loop, so the order of the arguments
 * does not matter to them.
 */
#include "sim_options.h"

#include <algorithm>
#include <iterator>
#include <charconv>

namespace vorn::boardsim {

namespace {

// std::from_chars must consume every character, so "12x" and " 12" fail, as does a leading '+',
// which from_chars does not accept. An empty string and a value too large for long, which
// from_chars reports as result_out_of_range, also fail. The value is written only when from_chars
// succeeds.
bool toLong(const std::string& text, long& value) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

// "aN=V": channel N (0..255) shows raw value V.
bool parsePinnedRaw(const std::string& text, std::map<int, long>& pinned) {
    // The npos check sits in the same condition, before any substr that uses eq. Example: "a7=300"
    // gives eq 2, channel text "7" and raw text "300".
    const std::size_t eq = text.find('=');
    // The size check runs first, so text[0] is never read on an empty string; "a=" is too short,
    // and "a=5" fails below because its channel text is empty.
    if (text.size() < 3 || text[0] != 'a' || eq == std::string::npos) return false;
    long channel = 0, raw = 0;
    if (!toLong(text.substr(1, eq - 1), channel) || channel < 0 || channel > 255) return false;
    // The raw value may be negative and has no range check; only the channel is bounded.
    if (!toLong(text.substr(eq + 1), raw)) return false;
    // Map assignment, so a second --raw for the same channel replaces the first value instead of
    // adding one.
    pinned[static_cast<int>(channel)] = raw;
    return true;
}

}  // namespace

bool parseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the flag. It increments the loop index, captured by reference,
        // so the main loop does not read that argument again as a flag. A flag at the end of the
        // list fails with an error naming it.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "missing value after " + a;
                return false;
            }
            out = args[++i];
            return true;
        };
        // Bounds are inclusive. Example: --firmware 400 and --firmware 2999 pass, and 3000 fails
        // with "bad number for --firmware: 3000". A missing argument keeps the error that value
        // wrote.
        auto number = [&](long& out, long low, long high) {
            std::string text;
            if (!value(text)) return false;
            if (!toLong(text, out) || out < low || out > high) {
                error = "bad number for " + a + ": " + text;
                return false;
            }
            return true;
        };
        // A fresh scratch string and number for each argument, so nothing carries over from one
        // flag to the next.
        std::string text;
        long n = 0;
        // Help only sets a flag and parsing goes on, so "--help --bogus" still fails on the
        // unknown option.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--model") {
            if (!value(text)) return false;
            // The model letters are checked by parseModel, and the error lists the four accepted
            // letters.
            if (!parseModel(text, o.board.model)) {
                error = "unknown model " + text + " (E, F, S or 2)";
                return false;
            }
        } else if (a == "--firmware") {
            if (!number(n, 400, 2999)) return false;
            o.board.firmwareVersion = static_cast<int>(n);
        } else if (a == "--raw") {
            if (!value(text)) return false;
            // Repeatable: each --raw adds or replaces one channel in the map.
            if (!parsePinnedRaw(text, o.board.pinnedRaw)) {
                error = "bad --raw " + text + " (aN=V, N 0..255)";
                return false;
            }
        } else if (a == "--wave") {
            o.board.wave = true;
        } else if (a == "--link") {
            // The path is stored as given. An empty path, given as "", counts as no link in the
            // --tcp check below.
            if (!value(o.linkPath)) return false;
        } else if (a == "--tcp") {
            if (!number(n, 0, 65535)) return false;
            o.tcp = true;
            o.tcpPort = static_cast<int>(n);
        } else if (a == "--baud") {
            // The range includes 0, so --baud 0 is accepted.
            if (!number(n, 0, 4000000)) return false;
            o.board.baud = static_cast<int>(n);
            // Pacing follows the last --baud: "--baud 9600 --baud 0" stores baud 0 and leaves
            // output unpaced.
            o.paced = n > 0;
        } else if (a == "--pace-input") {
            o.paceInput = true;
        } else if (a == "--echo") {
            o.board.echo = true;
        } else if (a == "--clock-offset") {
            if (!number(n, -3'155'760'000L, 3'155'760'000L)) return false;
            o.board.clockOffsetS = n;
        } else if (a == "--extras") {
            // Sets the five answer flags, but none of the reply wordings (--missing-file-reply and
            // the others).
            o.board.answerVer = o.board.answerTi = o.board.reportClock = true;
            o.board.uploadOk = o.board.answerHelp = true;
        } else if (a == "--answer-ver") {
            o.board.answerVer = true;
        } else if (a == "--answer-ti") {
            o.board.answerTi = true;
        } else if (a == "--report-clock") {
            o.board.reportClock = true;
        } else if (a == "--upload-ok") {
            o.board.uploadOk = true;
        } else if (a == "--answer-help") {
            o.board.answerHelp = true;
        } else if (a == "--missing-file-reply") {
            if (!value(o.board.missingFileReply)) return false;
        } else if (a == "--no-card-reply") {
            if (!value(o.board.noCardReply)) return false;
        } else if (a == "--refusal-reply") {
            if (!value(o.board.refusalReply)) return false;
        } else if (a == "--unknown-reply") {
            if (!value(text)) return false;
            // Goes through the scratch string, unlike the other reply options, which value writes
            // into directly.
            o.board.unknownReply = text;
        } else if (a == "--strict") {
            o.board.strict = true;
        } else if (a == "--factory") {
            o.board.factoryStart = true;
        } else if (a == "--slow-loader") {
            o.board.slowLoader = true;
        } else if (a == "--lf") {
            o.board.lfOnly = true;
        } else if (a == "--no-reply") {
            o.board.noReply = true;
        } else if (a == "--reply") {
            if (!value(text)) return false;
            o.board.replyText = text;
        } else if (a == "--garbage") {
            o.board.garbage = true;
        } else if (a == "--split") {
            o.board.split = true;
        } else if (a == "--zero-in-replies") {
            o.board.zeroInReplies = true;
        } else if (a == "--modem") {
            o.modem.enabled = true;
        } else if (a == "--modem-connect-ms") {
            if (!number(n, 0, 600000)) return false;
            o.modem.connectMs = static_cast<int>(n);
        } else if (a == "--modem-busy") {
            o.modem.busy = true;
        } else if (a == "--modem-result") {
            // The result is stored before it is checked, and it must match one of the six words
            // exactly, case and spaces included.
            if (!value(o.modem.result)) return false;
            static const char* const kResults[] = {"ERROR", "BUSY", "NO CARRIER", "NO DIALTONE", "NO ANSWER", "silent"};
            if (std::find(std::begin(kResults), std::end(kResults), o.modem.result) == std::end(kResults)) return false;
        } else if (a == "--modem-number") {
            if (!value(o.modem.number)) return false;
        } else if (a == "--modem-drop-after") {
            if (!number(o.modem.dropAfter, 0, 0x7fffffffL)) return false;
        } else if (a == "--modem-guard-ms") {
            if (!number(n, 0, 10000)) return false;
            o.modem.guardMs = static_cast<int>(n);
        } else if (a == "--seed") {
            // The upper bound is the largest positive 32-bit value, so the cast to uint32_t cannot
            // wrap.
            if (!number(n, 0, 0x7fffffff)) return false;
            o.board.seed = static_cast<std::uint32_t>(n);
        } else if (a == "--hangup-after") {
            if (!number(o.hangupAfter, 0, 0x7fffffffffffffffL)) return false;
        } else if (a == "--hangup-after-received") {
            if (!number(o.hangupAfterReceived, 0, 0x7fffffffffffffffL)) return false;
        } else if (a == "--ack-stop") {
            if (!number(o.board.ackStopAfter, 0, 0x7fffffffL)) return false;
        } else if (a == "--fd-ack") {
            if (!value(text)) return false;
            // Case-sensitive: only "OK" and "ok" are accepted, and "Ok" is rejected.
            if (text == "OK") o.board.fdAck = BoardOptions::FdAck::Upper;
            else if (text == "ok")
                o.board.fdAck = BoardOptions::FdAck::Lower;
            else {
                error = "--fd-ack takes OK or ok";
                return false;
            }
        } else if (a == "--fd-silent") {
            o.board.fdSilent = true;
        } else if (a == "--fd-garble") {
            // Counting starts at 1, so there is no 0 meaning "none".
            if (!number(o.board.fdGarbleAt, 1, 0x7fffffffL)) return false;
        } else if (a == "--monitor-no-echo") {
            o.board.monitor.echo = false;
        } else if (a == "--monitor-nak-block") {
            // Counting starts at 1 and counts blocks since the monitor started. The monitor test
            // uses 10 for the first page block after the applet's nine.
            if (!number(o.board.monitor.nakBlock, 1, 0x7fffffffL)) return false;
        } else if (a == "--monitor-no-c") {
            o.board.monitor.noInvite = true;
        } else if (a == "--monitor-busy") {
            // 0 is allowed here and means the status never reads busy after a flash command.
            if (!number(o.board.monitor.flashBusyReads, 0, 0x7fffffffL)) return false;
        } else if (a == "--monitor-lock-bits") {
            o.board.monitor.lockBits = true;
        } else if (a == "--monitor-no-ack") {
            // Counts "G" commands from 1, like --monitor-silent-after below.
            if (!number(o.board.monitor.noAckRun, 1, 0x7fffffffL)) return false;
        } else if (a == "--monitor-silent-after") {
            if (!number(o.board.monitor.silentAfterRuns, 1, 0x7fffffffL)) return false;
        } else if (a == "--monitor-budget") {
            // The lower bound of 1000 instructions is enforced here, and the value is widened to
            // the monitor's 64-bit budget.
            if (!number(n, 1000, 2'000'000'000L)) return false;
            o.board.monitor.budget = static_cast<std::uint64_t>(n);
        } else if (a == "--record-value") {
            if (!value(text)) return false;
            RecordOverride r;
            // parseRecordOverride decides the K=V[@N] syntax. The error repeats the argument and
            // the expected form.
            if (!parseRecordOverride(text, r)) {
                error = "bad --record-value " + text + " (K=V or K=V@N, column K 1..3)";
                return false;
            }
            o.board.recordOverrides.push_back(r);
        } else if (a == "--res-misread" || a == "--res-misread-always") {
            // Channels run 0..15 here, a narrower range than the 0..255 that --raw accepts.
            if (!number(n, 0, 15)) return false;
            o.board.misreadChannel = static_cast<int>(n);
            o.board.misreadAlways = a == "--res-misread-always";
        } else if (a == "--disk-retries") {
            if (!number(o.board.diskRetries, 0, 0x7fffffffL)) return false;
        } else if (a == "--clock-skew") {
            // At most one day (86400 s) either way.
            if (!number(n, -86400, 86400)) return false;
            o.board.clockSkewS = n;
        } else if (a == "--temperature") {
            if (!number(n, -100, 200)) return false;
            o.board.temperature = n;
        } else if (a == "--supply") {
            if (!value(text)) return false;
            double volts = 0;
            // The double overload of std::from_chars, with the same rule that the whole text be
            // used. Example: "12.1" passes, while "12,1", "12.1V" and "" fail, as does any value
            // outside 0..100 volts.
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), volts);
            if (ec != std::errc() || p != text.data() + text.size() || text.empty() || volts < 0 || volts > 100) {
                error = "bad number for --supply: " + text;
                return false;
            }
            o.board.supply = volts;
        } else if (a == "--card") {
            if (!value(o.cardDir)) return false;
        } else if (a == "--flash-out") {
            if (!value(o.flashOut)) return false;
        } else if (a == "--greet") {
            if (!value(o.greeting)) return false;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--trace-file") {
            if (!value(o.traceFile)) return false;
        } else if (a == "--die-with-parent") {
            o.dieWithParent = true;
        } else {
            error = "unknown option " + a + " (see --help)";
            return false;
        }
    }
    // This check runs after the loop so the two flags may come in either order. "--baud 0
    // --pace-input" still fails, because baud 0 leaves paced false.
    if (o.paceInput && !o.paced) {
        error = "--pace-input needs --baud";
        return false;
    }
    // Rejected in either order. An empty --link value does not trigger this check.
    if (o.tcp && !o.linkPath.empty()) {
        error = "--link names a pseudo-terminal; it does not go with --tcp";
        return false;
    }
    return true;
}

std::string simHelpText() {
    // A raw string literal, so "\r", "\n", "\xNN" and "\n\r>" reach the output as printed
    // characters, not as control bytes.
    return R"(vornsim: a VornLog board in software, for tests and demonstrations.

Usage: vornsim [options]
       vornsim --version

Without --tcp the board listens on a pseudo-terminal and prints its device path as the first
line on standard output. With --tcp it listens on 127.0.0.1 and prints "127.0.0.1 PORT".

Board:
  --model E|F|S|2       board model (default S); identity line e.g. "VornLog S v1404"
  --firmware N          firmware version 400..2999 (default 1404)
  --raw aN=V            pin channel N's raw value to V in its value lines (repeatable)
  --wave                raw values follow a sine over time, each channel its own period
  --factory             start with factory values (default: a board in use)
  --strict              refuse an unknown parameter id (default: "Ok", ignored)
  --clock-offset S      the board's clock starts S seconds (may be negative) off the PC's time
  --echo                echo received characters (a board does not)
  --lf                  end lines with LF alone (default CR LF)
  --slow-loader         model E: the older boot loader "Download" at 9600 baud
  --card DIR            folder that stands for the memory card ("up", "up -b", "fd")
  --flash-out FILE      write the flash the boot loader received when it is left and at exit
                        (the ROM monitor: at the processor's reset and at exit)

Replies beyond the board's documented exchanges (by default the board answers only those):
  --extras              all of the following answers: --answer-ver, --answer-ti, --report-clock,
                        --upload-ok, --answer-help (the wordings below keep their defaults)
  --answer-ver          "ver" answers the identity line
  --answer-ti           "ti" answers "ti=hhmmss dt=yymmdd", "ti ms" adds " ms=mmm"
  --report-clock        a line that sets the clock ("ti=... dt=...") is answered "ti=hhmmss dt=yymmdd"
  --upload-ok           "ok" after an upload's end line and after an upload refusal
  --answer-help         "help" lists the commands, "help ID" describes a parameter
  --missing-file-reply TEXT   the line for "up NAME" when NAME is not on the card
                        (default "file not found")
  --no-card-reply TEXT  the line for "up" and "ls" while no card is in (default "no card")
  --refusal-reply TEXT  the line for a refused item or argument (a malformed value, an unknown id
                        with --strict, a bad "fd" checksum) (default "Error")
  --unknown-reply TEXT  the line for a command the board does not know (default: no answer)

Factory-test fixture faults:
  --record-value K=V[@N]   column K (1..3) of the logged records reads V (only in the N-th
                        record of each logging run with @N); repeatable
  --res-misread CH      channel CH's resolution ("ar") reads 1.5 times its value, the first time
  --res-misread-always CH   the same on every "ar"
  --disk-retries N      "d" reports dr=N
  --clock-skew S        after "ti=" the clock stands S seconds off the time that was set
  --temperature T       "t" reports t=T (default 24)
  --supply V            model S: "t" reports v=V (default 12.10)
  The listing ("ls") shows VORNRS2 TXT with its size when the --card folder holds vornrs2.txt.

Transport:
  --link PATH           also make the symbolic link PATH to the pseudo-terminal (removed at exit)
  --tcp PORT            loopback TCP on 127.0.0.1:PORT, one client at a time; 0 picks a port
  --baud N              pace the output at N baud (N/10 bytes a second); the pacing follows the
                        board's own speed changes ("bi=", boot loader). Default: unpaced
  --pace-input          with --baud: what the PC sends also reaches the board at the line's
                        speed, as on a real line (default: at once)
  --greet TEXT          send the line TEXT when a PC connects (a pseudo-terminal: at start)
  --die-with-parent     end when the process that started vornsim ends
  --trace               show every byte received ("rx: ") and sent ("tx: ") on standard error,
                        control characters as \r, \n or \xNN
  --trace-file FILE     the same lines into FILE, each after the time it was read or written
                        (milliseconds of the system's monotonic clock, e.g. "1234.567 rx: dl\n")

Faults:
  --no-reply            the board sends nothing at all
  --reply TEXT          answer TEXT instead of "Ok"
  --garbage             random bytes in front of every reply line (--seed N for another mix)
  --split               every reply line cut in two bursts 150 ms apart
  --zero-in-replies     a zero byte in the middle of every reply line
  --hangup-after N      hang up after sending N bytes
  --hangup-after-received N   hang up after receiving N bytes
  --ack-stop N          the boot loader stops acknowledging after N blocks
  --fd-ack OK|ok        acknowledge "fd +" data lines with "OK" CR LF or with "ok" LF
                        (default: "ok" and the board's line end)
  --fd-silent           no answer to "fd +" data lines ("fd <file>" and "fd !" are answered)
  --fd-garble K         the K-th "fd +" data line is taken as damaged once: not stored, and its
                        acknowledgement comes garbled ("o#")

ROM monitor (model S: "dl", then "samba" in the boot loader): after 0x80 0x80 '#' it echoes,
prompts "\n\r>" and runs W/w/H/h/O/o (write/read word, half-word, byte), S addr,# (XMODEM-CRC
receive), G addr# (runs the code on an emulated ARM core). The reset controller (key 0xA5) boots
the application (identity line) when flash NVM bit 2 is set, else the monitor starts again.
  --monitor-no-echo     the monitor does not echo what it receives
  --monitor-nak-block N the N-th XMODEM block since the monitor started (from 1) is answered NAK
                        once and not stored
  --monitor-no-c        XMODEM never sends "C" (the transfer still takes blocks)
  --monitor-busy N      after every flash command the flash status reads busy N times (an
                        applet waits these out itself; the PC sees those of the boot-bit command)
  --monitor-lock-bits   the flash status shows all lock bits set (0xFFFF0001); writes still work
  --monitor-no-ack K    bytes written to the debug unit during the K-th "G" (from 1) are lost: the
                        applet's acknowledgement of that page is missing (the page is written)
  --monitor-silent-after N   after the N-th "G" has answered, the processor hangs: no more output
  --monitor-budget N    instructions a "G" may run before the processor counts as hung
                        (default 5000000); the line then stays silent

Modem (a Hayes modem between the PC and the board):
  --modem               start in the modem's command state: "AT..." answers OK, other lines
                        ERROR; "ATD<digits>" answers "CONNECT 9600" and joins the board; "+++"
                        with a second of silence before and after returns to commands (OK);
                        "ATH" answers OK, then NO CARRIER when a call was up
  --modem-connect-ms N  time from the dial to CONNECT (default 500)
  --modem-busy          every dial answers BUSY
  --modem-number N      only N answers; other numbers get NO ANSWER
  --modem-result R      every dial ends after the connect time with R instead of CONNECT: ERROR,
                        BUSY, "NO CARRIER", "NO DIALTONE" or "NO ANSWER"; silent: no result at all
  --modem-drop-after N  the remote end hangs up (NO CARRIER) after N bytes of the board
  --modem-guard-ms N    the escape's guard time (default 1000)

Signals:
  SIGUSR1               the device vanishes: the pseudo-terminal closes and the link goes
                        (TCP: the client is dropped and the port closed)
  SIGUSR2               the device comes back (same --link path, same TCP port)
  SIGINT, SIGTERM       end; the link is removed and --flash-out written

Commands the board understands: conf, z, id=value (joined by ';'), a<n>, a?, bi=<baud>,
ti=hhmmss dt=yymmdd, m<n>=- (clears a macro), dl (then the boot loader; go leaves it; samba starts the ROM monitor on model S), up [-b] [file] [resume time],
fd <file> / fd +<hex> / fd !<bytes> <sum>, go / st (logging into the file named by "an"), ls,
rm [-f] <file>, ar, ar12, t, d, ec <text>, wt <ms>; with their options ver, ti, ti ms, help [id].
A single blank stops an upload; other input waits until the file is sent.
)";
}

}  // namespace vorn::boardsim
