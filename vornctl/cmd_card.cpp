// vornctl card put: a PC file into a file on the board's memory card (VornTerm's card download).
#include <filesystem>

#include "transfer/board_link_adapter.h"
#include "transfer/card_download.h"
#include "vornctl/board_connection.h"
#include "vornctl/progress_bar.h"

// Every usage check runs before the board is opened, so a wrong command line never touches the
// port; the first argument must be the subcommand put.
int runCard(const GlobalOptions& options, ConsoleOutput& console) {
    if (options.args.empty() || options.args[0] != "put") {
        console.error(options.args.empty() ? "vornctl card: the subcommand is put"
                                           : "vornctl card: unknown subcommand " + options.args[0]);
        return kExitUsage;
    }
    // Exactly three arguments are accepted (put, FILE, NAME), and a FILE starting with '-' counts
    // as a misplaced option: "card put log.txt A.TXT" passes, "card put -x A.TXT" is a usage
    // error.
    if (options.args.size() != 3 || options.args[1].empty() || options.args[1][0] == '-') {
        console.error("vornctl card put: give one FILE and the NAME on the card");
        return kExitUsage;
    }
    const std::string& path = options.args[1];
    const std::string& name = options.args[2];
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        console.error("vornctl card put: cannot read " + path);
        return kExitFailed;
    }
    // When file_size fails, ec is set, and the bar is then given a total of 0 instead of this
    // size.
    const auto size = std::filesystem::file_size(path, ec);

    BoardConnection board(options, console);
    if (const int status = openBoard(options, board, console); status != kExitOk) return status;
    board.startReceiving();
    BoardLinkAdapter adapter(board.link, board.rx);
    ProgressBar bar(!options.quiet && ProgressBar::stderrIsTerminal(), ec ? 0 : static_cast<std::int64_t>(size));
    CardDownload d;
    d.link = &adapter;
    d.out = &console;
    d.texts = &board.texts;
    // The receive side stays quiet throughout (vornctl shows no echo), so setQuiet is left unset.
    d.sendLineAwaitOk = [&board](std::string_view line) { return sendLineAwaitOk(board.rx, line); };
    d.progress = [&bar](const CardProgress& p) { bar.update(p.bytes); };
    const CardDownloadResult result = cardDownloadFile(d, path, name);
    bar.finish();
    if (!result.ok) {
        // The result's sent flag tells a failure before any byte went out apart from one partway
        // through the transfer.
        console.error("vornctl card put: failed" + std::string(result.sent ? "" : "; nothing was sent"));
        return kExitFailed;
    }
    return kExitOk;
}
