/*
 * Implements the board as a state machine without I/O. boardReceive routes each byte to the ROM
 * monitor, the boot loader, the held input of a running upload, or the command-line buffer. A
 * finished line is split into commands and assignments and run. Every reply is appended to the out
 * queue through pushData and pushEvent, and emitLine applies the reply faults. Upload lines are
 * made lazily: produce queues the next file line only once the queue is empty, so reading chunks
 * drives the upload, and finishUpload then replays the input held back during it.
 */
#include "board.h"

#include "acquisition.h"
#include "card_download.h"
#include "command_line.h"
#include "channel_values.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace vorn::boardsim {

namespace {

std::string_view eol(const Board& b) { return b.options.lfOnly ? "\n" : "\r\n"; }

// Consecutive data is merged into the last Data chunk, so data is split only where an event stands
// between. Empty input adds nothing, so the queue never holds an empty Data chunk.
void pushData(Board& b, std::string_view bytes) {
    if (bytes.empty()) return;
    if (!b.out.empty() && b.out.back().kind == OutChunk::Kind::Data) {
        b.out.back().data.append(bytes);
        return;
    }
    OutChunk c;
    c.data = std::string(bytes);
    b.out.push_back(std::move(c));
}

void pushEvent(Board& b, OutChunk::Kind kind, int value) {
    OutChunk c;
    c.kind = kind;
    c.value = value;
    b.out.push_back(std::move(c));
}

// An event is queued only when the speed actually changes, so "bi=" with the current speed adds
// nothing.
void setBaud(Board& b, int baud) {
    if (baud == b.baud) return;
    b.baud = baud;
    pushEvent(b, OutChunk::Kind::Baud, baud);
}

// A line the board sends. Reply lines carry the reply faults (garbage, cut in two bursts);
// listing and upload lines do not, so a fault test stays short.
void emitLine(Board& b, std::string_view text, bool reply = true) {
    // noReply silences every line, listings and upload lines included.
    if (b.options.noReply) return;
    std::string line;
    if (reply && b.options.garbage) {
        // Between 1 and 8 bytes, each 1..255 and never CR or LF, so the garbage can neither end
        // the line early nor contain a zero.
        int n = 1 + static_cast<int>(b.random() % 8);
        for (int i = 0; i < n; ++i) {
            char c;
            do c = static_cast<char>(1 + b.random() % 255);
            while (c == '\n' || c == '\r');
            line += c;
        }
    }
    line.append(text);
    // The zero goes in before the line end is added, at size/2+1: "Ok" (size 2) becomes "Ok\0",
    // and "Error" becomes "Err\0or".
    if (reply && b.options.zeroInReplies && !line.empty()) line.insert(line.size() / 2 + 1, 1, '\0');
    line.append(eol(b));
    // The cut is at half the full line, line end included: "Ok\r\n" goes out as "Ok", a 150 ms
    // pause, then "\r\n".
    if (reply && b.options.split && line.size() > 1) {
        std::size_t half = line.size() / 2;
        pushData(b, std::string_view(line).substr(0, half));
        pushEvent(b, OutChunk::Kind::Pause, kSplitPauseMs);
        pushData(b, std::string_view(line).substr(half));
        return;
    }
    pushData(b, line);
}

void emitOk(Board& b) { emitLine(b, b.options.replyText ? *b.options.replyText : "Ok"); }

// A known command or item the board refuses (a malformed value, an unknown id with --strict).
void emitRefusal(Board& b) { emitLine(b, b.options.refusalReply); }

// A command the board does not know: silence unless a wording was given.
void emitUnknown(Board& b) {
    if (b.options.unknownReply) emitLine(b, *b.options.unknownReply);
}

std::string identity(const Board& b) {
    return identityLine(b.options.model, b.options.firmwareVersion, b.options.product);
}

std::size_t flashSize(const LoaderKind& kind) {
    return static_cast<std::size_t>(kind.blockSize) * static_cast<std::size_t>(kind.blockCount);
}

const LoaderKind& loaderKind(const Board& b) { return loaderFor(b.options.model, b.options.slowLoader); }

// Only a whole number is accepted: "" and "12x" give false, and from_chars rejects a leading '+'.
bool parseInt(std::string_view text, long& value) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && p == text.data() + text.size();
}

// ---- configuration -------------------------------------------------------------------------

bool applyItem(Board& b, const ConfigItem& item) {
    // An unknown id is accepted silently unless the strict option is set, in which case the line
    // is answered with the refusal.
    BoardParam* p = findParam(b.params, item.id);
    if (!p) return !b.options.strict;
    // Values longer than kMaxValueLength are cut, not refused.
    std::string text = item.text.substr(0, kMaxValueLength);
    switch (item.kind) {
    case ConfigItem::Kind::Value:
        if (p->macro && text == "-") text.clear();  // "m<n>=-" clears the macro
        p->value = std::move(text);
        return true;
    case ConfigItem::Kind::Name:
        // Names and types exist only for channel parameters; on any other parameter the item is
        // ignored, or refused under strict.
        if (!p->channel) return !b.options.strict;
        p->name = std::move(text);
        return true;
    case ConfigItem::Kind::Type:
        if (!p->channel) return !b.options.strict;
        p->type = std::move(text);
        return true;
    }
    return false;
}

void listConfiguration(Board& b) {
    // The identity line counts as a reply and carries the faults; the listing lines do not.
    emitLine(b, identity(b));
    for (const std::string& line : listingLines(b.params)) emitLine(b, line, false);
}

void switchBaud(Board& b, std::string_view text) {
    long baud = 0;
    // On an unparsable or unsupported speed the board refuses and keeps its speed.
    if (!parseInt(text, baud) || !isSupportedBaud(static_cast<int>(baud))) {
        emitRefusal(b);
        return;
    }
    emitOk(b);  // the answer still goes out at the old speed
    setBaud(b, static_cast<int>(baud));
}

// ---- boot loader ---------------------------------------------------------------------------

void enterLoader(Board& b) {
    // The banner goes out at the old speed, before the Baud event. The speed is saved so that
    // leaving the loader restores it.
    const LoaderKind& kind = loaderKind(b);
    emitLine(b, kind.banner);
    b.baudBeforeLoader = b.baud;
    setBaud(b, kind.baud);
    startLoader(b.loader, kind, b.options.ackStopAfter);
    b.inLoader = true;
}

void leaveLoader(Board& b, bool byCommand) {
    b.inLoader = false;
    pushEvent(b, OutChunk::Kind::LoaderLeft, 0);
    setBaud(b, b.baudBeforeLoader);
    // The application starts again; after "go" it greets with its identity line.
    if (byCommand) emitLine(b, identity(b));
}

// ---- ROM monitor (model S) ----------------------------------------------------------------

void enterMonitor(Board& b) {
    b.inLoader = false;
    std::uint32_t nvmBits = b.monitor.controller.nvmBits;  // non-volatile: kept from an earlier visit
    // startMonitor resets the whole monitor state, controller included, so the NVM bits are saved
    // around it.
    startMonitor(b.monitor, b.flash, b.options.monitor);
    b.monitor.controller.nvmBits = nvmBits;
    b.inMonitor = true;
}

// The reset controller restarted the processor: it boots the application from flash when NVM
// bit 2 is set, else its ROM monitor again. The flash is complete either way.
void processorReset(Board& b) {
    // LoaderLeft is queued on every reset, whether the monitor restarts or the application boots.
    pushEvent(b, OutChunk::Kind::LoaderLeft, 0);
    if (!monitorBootsFromFlash(b.monitor)) return restartMonitor(b.monitor);
    b.inMonitor = false;
    // The application starts with an empty command line; bytes received before the reset are
    // discarded.
    b.lineBuffer.clear();
    setBaud(b, b.baudBeforeLoader);
    emitLine(b, identity(b));
}

// ---- upload --------------------------------------------------------------------------------

void finishUpload(Board& b) {
    // The end line reports the number of lines sent so far, including when a blank interrupted the
    // upload.
    const Upload& u = *b.upload;
    std::string end = b.uploadInterrupted ? "Upload interrupted " : "Upload end ";
    end += u.name;
    end += ", ";
    end += std::to_string(u.lines);
    end += " lines";
    emitLine(b, end, false);
    if (b.options.uploadOk) emitLine(b, "ok", false);
    b.upload.reset();
    b.uploadInterrupted = false;
    // What came while the file was sent is read now, the rest of the "up" line first.
    std::string held = std::move(b.deferredCommands) + std::move(b.heldInput);
    b.deferredCommands.clear();
    b.heldInput.clear();
    // b.upload is already reset, so this input reaches the command line. If it starts another
    // upload, its own later input is held again.
    boardReceive(b, held);
}

void refuseUpload(Board& b, std::string_view why) {
    emitLine(b, why);
    if (b.options.uploadOk) emitLine(b, "ok", false);
}

void startUploadCommand(Board& b, std::string_view args) {
    bool binary = false;
    // Takes the next blank-separated word and leaves the remainder in args. What remains after the
    // name is passed to startUpload.
    auto word = [&args]() {
        while (!args.empty() && args.front() == ' ') args.remove_prefix(1);
        std::size_t blank = args.find(' ');
        std::string_view w = args.substr(0, blank);
        args = blank == std::string_view::npos ? std::string_view{} : args.substr(blank + 1);
        return w;
    };
    std::string_view name = word();
    if (name == "-b") {
        binary = true;
        name = word();
    }
    std::string file(name);
    // Without a name the data file is sent: the value of "an", or "vornlog.adc" when that is empty
    // or absent.
    if (file.empty()) {
        const BoardParam* an = findParam(b.params, "an");
        file = an && !an->value.empty() ? an->value : "vornlog.adc";
    }
    if (!b.card) return refuseUpload(b, b.options.noCardReply);
    // A name that is no plain card name is not on the card either.
    std::optional<std::string> data = isSafeCardName(file) ? b.card->readFile(file) : std::nullopt;
    if (!data) return refuseUpload(b, b.options.missingFileReply);
    b.upload = startUpload(file, std::move(*data), binary, args);
    b.uploadInterrupted = false;
    // Every started upload increments "uc"; an empty value counts from 0, giving "1".
    if (BoardParam* uc = findParam(b.params, "uc")) {
        long n = 0;
        parseInt(uc->value, n);
        uc->value = std::to_string(n + 1);
    }
}

// ---- logging and the factory test's commands -----------------------------------------------

std::int64_t boardNowMs(const Board& b) { return b.hostTimeMs + b.clock.offsetMs; }

// An empty value also yields the fallback, so "ad" set to nothing reads as "1s".
std::string paramValue(const Board& b, std::string_view id, std::string_view fallback = "0") {
    const BoardParam* p = findParam(b.params, id);
    return p && !p->value.empty() ? p->value : std::string(fallback);
}

// "st": logging stops; the records since "go" go to the data file; the board shows its clock.
void stopLogging(Board& b) {
    // Records cover whole intervals from "go" to now: go at 0 and st at 3500 ms with a 1000 ms
    // interval give 3 records. Less than one interval still gives 1, and the count is capped at
    // 100000. Without a card nothing is written, yet logging stops and the clock is still shown.
    if (b.logging && b.card) {
        std::int64_t interval = sampleIntervalMs(paramValue(b, "ad", "1s"));
        long count = static_cast<long>((boardNowMs(b) - b.loggingSinceMs) / interval);
        count = std::clamp(count, 1L, 100000L);
        std::string name = paramValue(b, "an", "vornlog.adc");
        // A data file name that is not a plain card name drops the records silently.
        if (isSafeCardName(name)) {
            // The records are appended to whatever the file already holds; a missing file starts
            // empty.
            std::string data = b.card->readFile(name).value_or(std::string());
            data += makeRecords(b.options.model, b.loggingSinceMs, interval, count, b.options.recordOverrides);
            b.card->writeFile(name, data);
        }
    }
    b.logging = false;
    emitLine(b, stampText(boardNowMs(b)));
}

// Resolution of the converter: per channel the value it reads in the test fixture and the
// bits it resolves, as the factory test expects them.
void converterResolution(Board& b, bool channel12Only) {
    if (channel12Only) return emitLine(b, "res a12 min=1236 max=1243 delta=7 16 bits");
    // The misread fault hits only the first full "ar" unless misreadAlways is set; "ar12" returns
    // before the counter and so neither triggers it nor counts.
    const bool misread = b.options.misreadChannel >= 0 && (b.options.misreadAlways || b.resolutionRuns == 0);
    ++b.resolutionRuns;
    for (int c = 0; c < 16; ++c) {
        // Channel 0 reads 1000 mV, channel 1 238 mV, odd channels 25 mV and even ones 63 mV; 0.4
        // is added when printing. Misread channel 3 prints 25*1.5+0.4 = 37.9mV.
        double mv = c == 0 ? 1000.0 : c == 1 ? 238.0 : c % 2 ? 25.0 : 63.0;
        if (misread && c == b.options.misreadChannel) mv *= 1.5;  // a loose contact in the fixture
        char line[80];
        std::snprintf(line, sizeof line, "a%02d: pivot=0 %8.1fmV %5.1fbits", c, mv + 0.4, 18.5);
        emitLine(b, line);
    }
}

// laterMs moves the sampling moment forward from host time, so the i-th line of a series samples a
// later instant without real time passing. The source points into b.options, so it is valid only
// while the board lives.
SampleSource sampleSource(const Board& b, std::int64_t laterMs, char realMark) {
    SampleSource source;
    source.pinned = &b.options.pinnedRaw;
    source.wave = b.options.wave;
    source.nowMs = b.hostTimeMs + laterMs;
    source.realMark = realMark;
    return source;
}

// When the channel is absent the set is empty. The first character of sampleLine's result is
// dropped, and the caller treats an empty result as a refusal.
std::string valueTextOf(const Board& b, int channel) {
    // One channel's text is the sampling line of that channel alone.
    ParamSet one;
    if (const BoardParam* p = findParam(b.params, "a" + std::to_string(channel))) one.params.push_back(*p);
    std::string line = sampleLine(one, b.options.model, sampleSource(b, 0, '='));
    return line.empty() ? line : line.substr(1);
}

// "a N,P": N lines of every channel that is on, P ms apart ("a N": 500 ms). Model E marks the
// real value with '/'. Anything else after "a " is sampling control and runs quietly.
void sampleChannels(Board& b, std::string_view args) {
    long count = 0, pauseMs = 500;
    const std::size_t comma = args.find(',');
    if (!parseInt(args.substr(0, comma), count) || count < 1) return;
    if (comma != std::string_view::npos && (!parseInt(args.substr(comma + 1), pauseMs) || pauseMs < 0)) return;
    count = std::min(count, 100L);
    pauseMs = std::min(pauseMs, 60000L);
    const char mark = b.options.model == Model::E ? '/' : '=';
    for (long i = 0; i < count; ++i) {
        if (i > 0 && pauseMs > 0) pushEvent(b, OutChunk::Kind::Pause, static_cast<int>(pauseMs));
        const std::string line = sampleLine(b.params, b.options.model, sampleSource(b, i * pauseMs, mark));
        if (!line.empty()) emitLine(b, line);
    }
}

bool runTestCommand(Board& b, std::string_view word, std::string_view args) {
    if (word == "go") {
        // A repeated "go" keeps the first start time, so its records count from there.
        if (!b.logging) b.loggingSinceMs = boardNowMs(b);
        b.logging = true;
    } else if (word == "st") {
        stopLogging(b);
    } else if (word == "wt") {
        long ms = 0;
        // An empty or non-positive argument waits for nothing; longer waits are capped at 60 s.
        parseInt(args, ms);
        if (ms > 0) pushEvent(b, OutChunk::Kind::Pause, static_cast<int>(std::min(ms, 60000L)));
    } else if (word == "rm") {
        // With "-f " a failed removal gets no answer; without it, a missing card, a bad name or a
        // failed removal is refused.
        bool force = args.rfind("-f ", 0) == 0;
        std::string name(force ? args.substr(3) : args);
        bool removed = b.card && isSafeCardName(name) && b.card->removeFile(name);
        if (!removed && !force) emitRefusal(b);
    } else if (word == "ls") {
        // The comma expression sends the no-card line and still reports the command as handled.
        if (!b.card) return emitLine(b, b.options.noCardReply), true;
        for (const auto& [name, size] : b.card->listFiles()) emitLine(b, cardListingLine(name, size));
    } else if (word == "ar" || word == "ar12") {
        // "ar 12" is answered the same way as "ar12".
        converterResolution(b, word == "ar12" || args == "12");
    } else if (word == "t") {
        // Defaults are 24 and 12.10; the supply voltage is reported only by model S.
        std::string line = "t=" + std::to_string(b.options.temperature.value_or(24));
        if (b.options.model == Model::S) {
            char supply[32];
            std::snprintf(supply, sizeof supply, " v=%.2f", b.options.supply.value_or(12.10));
            line += supply;
        }
        emitLine(b, line);
    } else if (word == "d") {
        // Error counters: disk retries and errors, converter overruns, watchdog resets.
        const std::string dr = b.options.diskRetries ? std::to_string(b.options.diskRetries) : paramValue(b, "dr");
        emitLine(b, "dr=" + dr + " de=" + paramValue(b, "de") + " ad=" + paramValue(b, "av") +
                        " dg=" + paramValue(b, "dg"));
    } else if (word == "ec") {
        emitLine(b, args);
    } else {
        // False lets runCommand go on to the channel forms and then to the unknown-command reply.
        return false;
    }
    return true;
}

// ---- commands ------------------------------------------------------------------------------

void showHelp(Board& b, std::string_view id) {
    // A given id that is not a parameter is refused; without an id the fixed command list goes out
    // as listing lines, free of reply faults.
    if (!id.empty()) {
        const BoardParam* p = findParam(b.params, id);
        if (!p) return emitRefusal(b);
        return emitLine(b, p->id + ": " + p->description);
    }
    for (const char* line :
         {"conf  list the configuration", "z     erase the configuration to factory values",
          "id=value  set a parameter", "a<n>  value of channel n; a? all channels", "bi=<baud>  line speed",
          "up [-b] [file] [time]  send a card file", "fd <file>, fd +<hex><sum>, fd !<bytes> <sum>  write a card file",
          "dl  boot loader", "ti=hhmmss dt=yymmdd  set the clock; ti shows it (ti ms: with milliseconds)",
          "go, st  start and stop logging", "ls  list the card; rm [-f] <file>",
          "ar, ar12  converter resolution; t  temperature", "d  error counters; ec <text>  echo; wt <ms>  wait",
          "help <id>  describe a parameter"})
        emitLine(b, line, false);
}

void runCommand(Board& b, std::string_view cmd) {
    // The word runs up to the first blank; args is the rest with its leading blanks stripped.
    std::size_t blank = cmd.find(' ');
    std::string_view word = cmd.substr(0, blank);
    std::string_view args = blank == std::string_view::npos ? std::string_view{} : cmd.substr(blank + 1);
    while (!args.empty() && args.front() == ' ') args.remove_prefix(1);

    if (word == "conf") return listConfiguration(b);
    if (word == "z") return resetToFactory(b.params, b.options.model, b.options.firmwareVersion);
    if (word == "dl") return enterLoader(b);
    if (word == "up") return startUploadCommand(b, args);
    if (word == "ver") return b.options.answerVer ? emitLine(b, identity(b)) : emitUnknown(b);
    if (word == "ti") {
        if (!b.options.answerTi) return emitUnknown(b);
        return emitLine(b, clockReport(b.clock, b.hostTimeMs, args == "ms"));
    }
    if (word == "fd") {
        // Data lines are counted only while a download is open. fdSilent and the garble fault
        // return before cardDownloadCommand, so the line is neither stored nor answered normally.
        // Since the counter only grows, the garble hits a single line.
        if (!args.empty() && args.front() == '+' && b.download.open) {
            ++b.fdDataLines;
            if (b.options.fdSilent) return;
            if (b.fdDataLines == b.options.fdGarbleAt) return pushData(b, "o#\r\n");
        }
        switch (cardDownloadCommand(b.download, b.card, args)) {
        case FdResult::Ok:
            return emitOk(b);
        case FdResult::DataOk:
            if (b.options.noReply) return;
            // The Upper and Lower wordings bypass emitLine, so they carry no reply faults and keep
            // their fixed line ends.
            if (b.options.fdAck == BoardOptions::FdAck::Upper) return pushData(b, "OK\r\n");
            if (b.options.fdAck == BoardOptions::FdAck::Lower) return pushData(b, "ok\n");
            return emitLine(b, "ok");
        case FdResult::Error:
            return emitRefusal(b);
        }
    }
    if (word == "help") return b.options.answerHelp ? showHelp(b, args) : emitUnknown(b);
    if (word == "a?") return emitLine(b, sampleLine(b.params, b.options.model, sampleSource(b, 0, '=')));
    if (runTestCommand(b, word, args)) return;
    if (word == "a" && !args.empty()) return sampleChannels(b, args);
    // "a<n>" asks for one channel: n must be 0..255 and the channel present, else the board
    // refuses; "a-1" parses and is refused. The answer is the channel's text after a blank.
    if (word.size() >= 2 && word[0] == 'a') {
        long n = -1;
        if (parseInt(word.substr(1), n)) {
            // Firmware before 603 knows only "a?".
            if (b.options.firmwareVersion < 603) return emitUnknown(b);
            std::string one = n >= 0 && n < 256 ? valueTextOf(b, static_cast<int>(n)) : std::string();
            return one.empty() ? emitRefusal(b) : emitLine(b, " " + one);
        }
    }
    emitUnknown(b);
}

void runLine(Board& b, std::string_view line) {
    // A line gets a single Ok or Error covering all its assignments; "bi=", "ti=" and "dt=" answer
    // for themselves and do not set assigned. One failed item turns the whole answer into Error.
    bool assigned = false, failed = false;
    std::vector<std::string> commands = splitCommands(line);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::string& cmd = commands[i];
        // After "dl" the rest of the line is dropped.
        if (b.inLoader) break;  // "dl" took the line over
        if (!isAssignment(cmd)) {
            bool uploading = b.upload.has_value();
            runCommand(b, cmd);
            // The remaining commands are joined with ';' and ended with '\n' so that they run
            // again as one line: "up;conf;ls" defers "conf;ls\n".
            if (!uploading && b.upload) {  // the rest of the line runs once the file is sent
                for (std::size_t k = i + 1; k < commands.size(); ++k)
                    b.deferredCommands += commands[k] + (k + 1 < commands.size() ? ";" : "\n");
                break;
            }
            continue;
        }
        std::vector<ConfigItem> items;
        bool wellFormed = parseItems(cmd, items);
        bool clockSet = false;
        for (const ConfigItem& item : items) {
            if (item.kind == ConfigItem::Kind::Value && item.id == "bi") {
                switchBaud(b, item.text);
            } else if (item.kind == ConfigItem::Kind::Value && (item.id == "ti" || item.id == "dt")) {
                // The clock is set; the board answers nothing unless the value is malformed.
                bool ok = item.id == "ti" ? setClockTime(b.clock, b.hostTimeMs, item.text)
                                          : setClockDate(b.clock, b.hostTimeMs, item.text);
                if (!ok) emitRefusal(b);
                // The skew is added after the time is set, so the clock stands clockSkewS seconds
                // off the value given.
                if (ok && item.id == "ti") b.clock.offsetMs += b.options.clockSkewS * 1000;
                clockSet = clockSet || ok;
            } else {
                assigned = true;
                if (!applyItem(b, item)) failed = true;
            }
        }
        // A malformed item list is refused even when some items in it were applied.
        if (!wellFormed) assigned = failed = true;
        if (clockSet && b.options.reportClock) emitLine(b, clockReport(b.clock, b.hostTimeMs));
    }
    if (assigned) {
        if (failed) emitRefusal(b);
        else
            emitOk(b);
    }
}

// CR echoes as CR LF and an LF right after CR echoes nothing, so CR LF shows one line end; a lone
// LF also echoes as CR LF.
void echoByte(Board& b, char c, char previous) {
    if (!b.options.echo || b.options.noReply) return;
    if (c == '\r') pushData(b, "\r\n");
    else if (c == '\n') {
        if (previous != '\r') pushData(b, "\r\n");
    } else {
        pushData(b, std::string_view(&c, 1));
    }
}

}  // namespace

void initBoard(Board& board, const BoardOptions& options, CardStore* card) {
    // Everything is reset, pending output and the loader and monitor state included. A seed of 0
    // is taken as 1.
    board = Board{};
    board.options = options;
    board.card = card;
    board.params = options.factoryStart ? factoryParams(options.model, options.firmwareVersion)
                                        : siteParams(options.model, options.firmwareVersion);
    board.baud = options.baud > 0 ? options.baud : defaultBaud(options.model);
    board.clock.offsetMs = static_cast<std::int64_t>(options.clockOffsetS) * 1000;
    board.random.seed(options.seed == 0 ? 1 : options.seed);
    // The flash is erased to the block size times the block count of the model's loader.
    eraseFlash(board.flash, flashSize(loaderKind(board)));
}

void boardReceive(Board& b, std::string_view bytes) {
    while (!bytes.empty()) {
        // The monitor and the loader consume only the bytes they take (used); the rest loops back
        // through the dispatch, because the mode may change in the middle of a buffer.
        if (b.inMonitor) {
            std::size_t used = 0;
            std::string answer = monitorReceive(b.monitor, b.flash, bytes, b.monoMs, used);
            if (!b.options.noReply) pushData(b, answer);
            bytes.remove_prefix(used);
            if (b.monitor.resetRequested) processorReset(b);
            continue;
        }
        if (b.inLoader) {
            std::size_t used = 0;
            std::string answer = loaderReceive(b.loader, b.flash, bytes, used);
            if (!b.options.noReply) pushData(b, answer);
            bytes.remove_prefix(used);
            // The loader is left either for the ROM monitor or back to the application; the
            // application greets only when the loader was left by command.
            if (b.loader.left && b.loader.leftForMonitor) enterMonitor(b);
            else if (b.loader.left)
                leaveLoader(b, b.loader.leftByCommand);
            continue;
        }
        char c = bytes.front();
        bytes.remove_prefix(1);
        // Held input is limited to four command lines' worth, and bytes beyond that are lost. A
        // blank at the start of a line interrupts the upload and is not kept.
        if (b.upload) {
            // A blank on its own stops the output; anything else waits until the file is sent.
            bool lineStart = b.heldInput.empty() || b.heldInput.back() == '\n' || b.heldInput.back() == '\r';
            if (c == ' ' && lineStart) b.uploadInterrupted = true;
            else if (b.heldInput.size() < kMaxCommandLine * 4)
                b.heldInput += c;
            continue;
        }
        echoByte(b, c, b.lastReceived);
        b.lastReceived = c;
        // CR and LF each end a line, so CR LF also runs an empty line after the real one.
        if (c == '\n' || c == '\r') {
            std::string line = std::move(b.lineBuffer);
            b.lineBuffer.clear();
            runLine(b, line);
        } else if (b.lineBuffer.size() < kMaxCommandLine) {
            b.lineBuffer += c;
        }
    }
}

// monoMs is updated in every mode; only the monitor has timed work.
void boardTick(Board& b, std::int64_t nowMs) {
    b.monoMs = nowMs;
    if (!b.inMonitor) return;
    std::string out = monitorTick(b.monitor, b.flash, nowMs);
    if (!b.options.noReply) pushData(b, out);
}

std::int64_t boardNextWakeMs(const Board& b) { return b.inMonitor ? monitorNextWakeMs(b.monitor) : -1; }

// The loader, the monitor, an open download and the logging state are all kept.
void boardLineReset(Board& b) {
    b.lineBuffer.clear();
    b.out.clear();
    b.upload.reset();
    b.heldInput.clear();
    b.deferredCommands.clear();
}

namespace {
// A running upload queues its next line once everything before it has gone out.
void produce(Board& b) {
    // Lines are made one at a time and only once the queue is empty, so a long file is never
    // queued whole. An interrupted or exhausted upload ends with its end line instead.
    while (b.out.empty() && b.upload) {
        std::string line;
        if (b.uploadInterrupted || !nextUploadLine(*b.upload, line)) return finishUpload(b);
        emitLine(b, line, false);
    }
}
}  // namespace

bool boardHasOutput(Board& b) {
    produce(b);
    return !b.out.empty();
}

// An oversized Data chunk is cut, and the remainder stays at the front. sent counts only the data
// bytes handed out.
bool boardNextChunk(Board& b, std::size_t maxData, OutChunk& chunk) {
    produce(b);
    if (b.out.empty()) return false;
    OutChunk& front = b.out.front();
    if (front.kind == OutChunk::Kind::Data && front.data.size() > maxData) {
        chunk = OutChunk{};
        chunk.data = front.data.substr(0, maxData);
        front.data.erase(0, maxData);
    } else {
        chunk = std::move(front);
        b.out.pop_front();
    }
    if (chunk.kind == OutChunk::Kind::Data) b.sent += chunk.data.size();
    return true;
}

// Counting stops at the first non-data chunk, since a pause or a speed change must come first.
std::size_t boardPendingData(const Board& b) {
    std::size_t n = 0;
    for (const OutChunk& c : b.out) {
        if (c.kind != OutChunk::Kind::Data) break;
        n += c.data.size();
    }
    return n;
}

std::string boardDrain(Board& b) {
    std::string all;
    OutChunk c;
    // SIZE_MAX means nothing is cut. Because each take calls produce, draining during an upload
    // runs through the whole file.
    while (boardNextChunk(b, SIZE_MAX, c))
        if (c.kind == OutChunk::Kind::Data) all += c.data;
    return all;
}

std::string flashImage(const Board& b) {
    const LoaderKind& kind = loaderFor(b.options.model, b.options.slowLoader);
    // Block loaders report only up to the highest byte written; the other loaders report the whole
    // area.
    std::size_t n = kind.binaryBlocks ? b.flash.highWater : b.flash.bytes.size();
    return std::string(b.flash.bytes.begin(), b.flash.bytes.begin() + static_cast<long>(n));
}

}  // namespace vorn::boardsim
