// vornctl send: command lines to the board, its reply lines to standard output.
#include <charconv>

#include "vornctl/board_connection.h"

namespace {

constexpr int kQuietMs = 300;  // the board is done when it sent nothing for this long

}  // namespace

int runSend(const GlobalOptions& options, ConsoleOutput& console) {
    // How long to wait for the first reply to each command line. --wait overrides it, and 0 is
    // accepted.
    int firstWaitMs = 1000;
    std::vector<std::string> texts;
    // Every argument is text except --wait MS. After "--", all remaining arguments are text, so a
    // line that reads "--wait" can still be sent.
    for (std::size_t i = 0; i < options.args.size(); ++i) {
        const std::string& a = options.args[i];
        if (a == "--wait") {
            // A --wait with nothing after it gets an empty value, which the check below rejects.
            const std::string v = i + 1 < options.args.size() ? options.args[++i] : std::string();
            auto [at, ec] = std::from_chars(v.data(), v.data() + v.size(), firstWaitMs);
            // The whole value must be digits. For example, "500ms" stops parsing at 'm', so at is
            // not the end and the command exits with a usage error.
            if (v.empty() || ec != std::errc() || at != v.data() + v.size() || firstWaitMs < 0) {
                console.error("vornctl send: --wait wants milliseconds");
                return kExitUsage;
            }
        } else if (a == "--") {
            texts.insert(texts.end(), options.args.begin() + static_cast<long>(i) + 1, options.args.end());
            break;
        } else {
            texts.push_back(a);
        }
    }
    if (texts.empty()) {
        console.error("vornctl send: no text to send");
        return kExitUsage;
    }
    BoardConnection board(options, console);
    if (const int status = openBoard(options, board, console); status != kExitOk) return status;
    board.startReceiving();
    for (const std::string& text : texts) {
        // The mark is taken before writing, so only lines that arrive after this command are
        // collected for it.
        const std::uint64_t mark = board.lineMark();
        // A failed write stops at once, and the remaining texts are not sent.
        if (linkWriteText(board.link, text + "\n") != 1) return kExitFailed;
        for (const std::string& line : board.collectLines(mark, firstWaitMs, kQuietMs)) console.result(line + "\n");
    }
    return kExitOk;
}
