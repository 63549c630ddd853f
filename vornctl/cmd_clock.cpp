// vornctl clock set: the board's clock from the PC's (VornTerm's clock commands). The board awaits
// no answer to the setting line; a board that reports its clock afterwards (a "ti=" line) is
// checked against the time set, and an "Error" is a refusal. A board that says nothing has
// taken the line as far as anyone can tell: the command succeeds and says it read nothing back.
#include <cstdlib>
#include <ctime>

#include "config/clock_setting.h"
#include "core/term_context.h"
#include "vornctl/board_connection.h"

namespace {

constexpr int kListenMs = 1500;              // how long a volunteered clock report or an "Error" is waited for
constexpr std::int64_t kToleranceMs = 5000;  // the read-back may lag: transfer time, whole seconds

std::int64_t msOfDay(const LocalTime& t) { return (t.hour * 3600LL + t.minute * 60LL + t.second) * 1000; }

}  // namespace

int runClock(const GlobalOptions& options, ConsoleOutput& console) {
    if (options.args.empty() || options.args[0] != "set") {
        console.error(options.args.empty() ? "vornctl clock: the subcommand is set"
                                           : "vornctl clock: unknown subcommand " + options.args[0]);
        return kExitUsage;
    }
    int mode = 0;  // sendDateTime's modes: 0 now, 1 one hour back, 2 at the next whole second
    bool modeGiven = false;
    for (std::size_t i = 1; i < options.args.size(); ++i) {
        const std::string& a = options.args[i];
        const int wanted = a == "--minus-hour" ? 1 : a == "--aligned" ? 2 : -1;
        if (wanted < 0) {
            console.error("vornctl clock set: unexpected argument " + a);
            return kExitUsage;
        }
        if (modeGiven && wanted != mode) {
            console.error("vornctl clock set: --minus-hour or --aligned, not both");
            return kExitUsage;
        }
        mode = wanted;
        modeGiven = true;
    }

    BoardConnection board(options, console);
    if (const int status = openBoard(options, board, console); status != kExitOk) return status;
    board.startReceiving();
    TermContext ctx = board.session.context();
    ClockSetting clock;
    clock.ctx = &ctx;

    const std::uint64_t mark = board.lineMark();
    if (sendDateTime(clock, mode) != 1) {
        console.error("vornctl clock set: Error: the clock line could not be written");
        return kExitFailed;
    }
    clockWaitIdle(clock);
    // The time of day the board should now read (mode 2 set the second that had just begun).
    const std::int64_t expectedMs = msOfDay(localTimeOf(dateTimeFor(mode == 1 ? 1 : 0, std::time(nullptr))));
    const auto reply = board.waitForLine(
        mark, [](const std::string& l) { return l.rfind("Error", 0) == 0 || clockLineTargetMs(l).has_value(); },
        kListenMs);
    if (!reply) {
        console.termMessage("vornctl clock set: the clock was sent but not read back (the board did not report it)");
        return kExitOk;
    }
    if (reply->rfind("Error", 0) == 0) {
        console.error("vornctl clock set: the board refused the time: " + *reply);
        return kExitFailed;
    }
    const std::int64_t offMs = foldDayDeltaMs(*clockLineTargetMs(*reply) - expectedMs);
    if (std::llabs(offMs) > kToleranceMs) {
        console.error("vornctl clock set: Error: the board's clock reads " + *reply + ", not the time set");
        return kExitFailed;
    }
    console.result(*reply + "\n");
    return kExitOk;
}
