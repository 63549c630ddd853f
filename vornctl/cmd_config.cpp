// vornctl config get|put|diff|set: the board's configuration through VornTerm's configuration
// session, files and download (same file format, same safety rules).
#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>

#include "app/line_order.h"
#include "config/config_download.h"
#include "config/config_file.h"
#include "config/config_session.h"
#include "vornctl/board_connection.h"
#include "vornctl/json_text.h"
#include "platform/c_library.h"

namespace {

// Upper bound on the whole listing wait in readListing; a board that sends no identity line is
// given up on after 3000 ms instead.
constexpr int kListingTimeoutMs = 120000;
constexpr int kListingQuietMs = 1000;   // a listing without its last counter ends after this pause
constexpr int kListingEndQuietMs = 50;  // after the last counter ("uc") the listing is done
constexpr const char* kListingLastId = "uc";

// Holds the session and the connection for one config subcommand; the constructor only starts the
// session, and connect must run before readListing or any line is sent.
struct ConfigCommand {
    const GlobalOptions& options;
    ConsoleOutput& console;
    TermContext ctx;
    ConfigSession session;
    // Members are destroyed in reverse order, so board goes first, and the handler that calls
    // configBoardLine through this never runs on a destroyed session.
    BoardConnection board;  // last: its receive thread stops before the session goes

    ConfigCommand(const GlobalOptions& o, ConsoleOutput& c) : options(o), console(c), board(o, c) {
        ctx = board.session.context();
        session.ctx = &ctx;
        configSessionStart(session);
    }

    int connect() {
        if (const int status = openBoard(options, board, console); status != kExitOk) return status;
        // Must come before startReceiving, which starts the thread with the handlers subscribed so
        // far; each line then fills session.table through configBoardLine.
        board.session.subscribeLines(
            line_order::kConfiguration, [this](const std::string& line) { configBoardLine(session, line); },
            LineDelivery::NotDuringFileUpload);
        board.startReceiving();
        return kExitOk;
    }

    // Sends "conf" (or "z;conf") and waits until the whole listing is in the table.
    bool readListing(bool factory) {
        // A generation above this value proves the identity line of this listing arrived, not that
        // of an earlier one.
        std::uint64_t generationBefore;
        {
            std::lock_guard lock(session.table.mutex);
            generationBefore = session.table.identityGeneration;
        }
        if ((factory ? configEraseToFactory(session) : configLoadFromBoard(session)) != 1) return false;
        using namespace std::chrono;
        const auto start = steady_clock::now();
        auto quietSince = start;
        // The first pass that sees a nonzero changeCount resets quietSince, so every pause is
        // measured from the last table change seen.
        std::uint64_t lastChange = 0;
        while (steady_clock::now() - start < milliseconds(kListingTimeoutMs)) {
            std::uint64_t generation, changes;
            bool lastPresent = false;
            {
                std::lock_guard lock(session.table.mutex);
                generation = session.table.identityGeneration;
                changes = session.table.changeCount;
                for (const auto& record : session.table.records)
                    if (record.id == kListingLastId) {
                        lastPresent = record.present != 0;
                        break;
                    }
            }
            const auto now = steady_clock::now();
            if (changes != lastChange) {
                lastChange = changes;
                quietSince = now;
            }
            // After the identity line, the listing counts as done after a 50 ms pause once "uc" is
            // present, otherwise after 1000 ms; for example, "uc" arriving at 800 ms with nothing
            // after it ends the wait at about 850 ms.
            if (generation > generationBefore) {
                const auto quiet = now - quietSince;
                if ((lastPresent && quiet >= milliseconds(kListingEndQuietMs)) ||
                    quiet >= milliseconds(kListingQuietMs))
                    return true;
            } else if (now - start > milliseconds(3000)) {
                break;  // no identity line: the board does not answer
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        // Reached both when no identity line came within 3000 ms and when the 120 s limit ran out.
        console.error("Error no reply: the board sent no configuration listing");
        return false;
    }
};

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    return localCalendarTime(now);
}

int configGet(ConfigCommand& c, const std::vector<std::string>& args) {
    std::string outPath;
    bool factory = false;
    // A "-o" given as the last argument has no path after it, so it falls through to the
    // unexpected-argument error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) outPath = args[++i];
        else if (args[i] == "--factory")
            factory = true;
        else {
            c.console.error("vornctl config get: unexpected argument " + args[i]);
            return kExitUsage;
        }
    }
    if (const int status = c.connect(); status != kExitOk) return status;
    if (!c.readListing(factory)) return kExitFailed;
    if (outPath.empty()) {
        // Without -o the file text goes to standard output, and its header is stamped with the
        // PC's local time.
        c.console.result(configFileText(tableSnapshot(c.session.table), c.board.texts.language, localNow()));
        return kExitOk;
    }
    return saveConfigurationFile(c.session.table, outPath, c.console, c.board.texts) == 1 ? kExitOk : kExitFailed;
}

// The identity named in a configuration file's header, applied to the table (for --dry-run
// without a board).
void identityFromFileHeader(ConfigSession& session, const std::string& path) {
    // Only the first line is read; a missing file or a different header leaves the table's
    // identity unchanged.
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return;
    const std::string prefix = "# Configuration ";
    if (line.rfind(prefix, 0) == 0) applyBoardIdentity(session.table, line.substr(prefix.size()));
}

int configPut(ConfigCommand& c, const std::vector<std::string>& args) {
    std::string path;
    bool dryRun = false;
    // The first argument not starting with '-' is the file; any further positional argument is a
    // usage error.
    for (const auto& a : args) {
        if (a == "--dry-run") dryRun = true;
        else if (path.empty() && !a.empty() && a[0] != '-')
            path = a;
        else {
            c.console.error("vornctl config put: unexpected argument " + a);
            return kExitUsage;
        }
    }
    if (path.empty()) {
        c.console.error("vornctl config put: no file given");
        return kExitUsage;
    }
    const bool haveBoard = !c.options.port.empty() || !c.options.tcpHost.empty();
    // A dry run with neither a board nor --model takes the identity from the file's header; a dry
    // run with --model but no board skips connect, and identify then names the board from --model
    // without asking; without --dry-run, connect runs even with no board given, so openBoard
    // reports the usage problem.
    if (dryRun && !haveBoard && !c.options.model) {
        identityFromFileHeader(c.session, path);
    } else {
        if (haveBoard || !dryRun)
            if (const int status = c.connect(); status != kExitOk) return status;
        // The board's identity decides which parameters it takes.
        const auto identity = c.board.identify();
        if (!identity) return kExitFailed;
        applyBoardIdentity(c.session.table, identity->targetText);
    }
    if (loadConfigurationFile(c.session.table, path, c.console, c.board.texts) != 1) return kExitFailed;
    // The line sender here prints each line to standard output and reports success, so the whole
    // download runs and shows what would be sent without a board.
    if (dryRun) {
        const int ok = configDownload(c.session, [&c](std::string_view line) {
            c.console.result(std::string(line) + "\n");
            return 1;
        });
        return ok == 1 ? kExitOk : kExitFailed;
    }
    Receiver& rx = c.board.rx;
    // Each line waits for the board's acknowledgement; configDownload returns something other than
    // 1 when a line fails.
    const int ok = configDownload(c.session, [&rx](std::string_view line) { return sendLineAwaitOk(rx, line); });
    if (ok != 1) {
        c.console.error("vornctl config put: the download failed");
        return kExitFailed;
    }
    return kExitOk;
}

int configDiff(ConfigCommand& c, const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        c.console.error("vornctl config diff: give one file");
        return kExitUsage;
    }
    const std::string& path = args[0];
    if (const int status = c.connect(); status != kExitOk) return status;
    if (!c.readListing(false)) return kExitFailed;
    // Capturing collects the comparison's messages instead of printing them, so they can be
    // reformatted below as result lines or JSON.
    c.console.setCapturing(true);
    const int differences = compareConfigurationFile(c.session.table, path, c.console, c.board.texts);
    c.console.setCapturing(false);
    std::vector<std::string> lines = c.console.takeCaptured();
    // A negative count means the comparison could not run, and the captured messages then go to
    // standard error.
    if (differences < 0) {
        for (const auto& line : lines) c.console.error(line);
        return kExitFailed;
    }
    // The last line is the summary "Compare <file>: <n> errors".
    std::string summary;
    if (!lines.empty()) {
        summary = lines.back();
        lines.pop_back();
    }
    if (c.options.json) {
        std::string text = "{\"file\": " + jsonString(path) + ", \"equal\": " + (differences == 0 ? "true" : "false") +
                           ", \"count\": " + std::to_string(differences) + ", \"differences\": [";
        // For example, two differences give "{\"file\": ..., \"equal\": false, \"count\": 2,
        // \"differences\": [\"...\", \"...\"]}".
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? ", " : "") + jsonString(lines[i]);
        c.console.result(text + "]}\n");
    } else {
        for (const auto& line : lines) c.console.result(line + "\n");
        c.console.termMessage(summary);
    }
    // Exit status 1 whenever the files differ, so a script can test for equality by the exit code
    // alone.
    return differences == 0 ? kExitOk : kExitFailed;
}

int configSet(ConfigCommand& c, const std::vector<std::string>& args) {
    if (args.empty()) {
        c.console.error("vornctl config set: give ID=VALUE items");
        return kExitUsage;
    }
    // An item needs an '=' after at least one character: "=5" is refused, while "id=" with an
    // empty value passes.
    for (const auto& a : args)
        if (a.find('=') == std::string::npos || a[0] == '=') {
            c.console.error("vornctl config set: \"" + a + "\" is not ID=VALUE");
            return kExitUsage;
        }
    // The download's rule: nothing is sent when any item would run another board command.
    bool refused = false;
    // Every item is checked and each unsafe one reported before refusing, so all offending items
    // show up in one run.
    for (const auto& a : args)
        if (const auto unsafe = unsafeLineItem(a)) {
            c.console.error(msgFormat(c.board.texts, "McUnsafe", unsafe->id.c_str(), unsafe->character.c_str()));
            refused = true;
        }
    if (refused) {
        c.console.error(msgText(c.board.texts, "McNoneSent"));
        return kExitFailed;
    }
    // The port is opened only after all checks pass; items are then sent in order, and a refusal
    // stops the rest while leaving earlier items applied.
    if (const int status = c.connect(); status != kExitOk) return status;
    for (const auto& a : args)
        if (sendLineAwaitOk(c.board.rx, a) != 1) {
            c.console.error("vornctl config set: the board did not accept " + a);
            return kExitFailed;
        }
    return kExitOk;
}

}  // namespace

int runConfig(const GlobalOptions& options, ConsoleOutput& console) {
    if (options.args.empty()) {
        console.error("vornctl config: give get, put, diff or set");
        return kExitUsage;
    }
    const std::string& sub = options.args[0];
    const std::vector<std::string> rest(options.args.begin() + 1, options.args.end());
    // Built before the subcommand is known, so an unknown subcommand still starts a session,
    // though no board is opened.
    ConfigCommand command(options, console);
    if (sub == "get") return configGet(command, rest);
    if (sub == "put") return configPut(command, rest);
    if (sub == "diff") return configDiff(command, rest);
    if (sub == "set") return configSet(command, rest);
    console.error("vornctl config: unknown subcommand " + sub);
    return kExitUsage;
}
