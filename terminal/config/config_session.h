// The configuration's place in the running terminal: the working parameter table and its ties to
// the link, the receive thread, the transfer thread and the main window.
//
// One ConfigSession per program (tests make their own). The receive thread hands it every board
// line (configBoardLine): configuration items and identity lines go into the table, and the grid
// rebuild (command 912) is posted at most once until the GUI has taken it (configTakeRebuild), so
// a listing of many lines costs a few rebuilds, not one per line. The menu commands (860, 868,
// 840-842) and the download job (864, transfer thread) are functions of the session.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "config/config_download.h"
#include "config/config_line.h"
#include "config/config_origin.h"
#include "config/parameter_table.h"
#include "core/term_context.h"

inline constexpr int kCmdLoadFromBoard = 860;
inline constexpr int kCmdSaveFile = 861;
inline constexpr int kCmdLoadFile = 862;
inline constexpr int kCmdCompareFile = 863;
inline constexpr int kCmdDownload = 864;
inline constexpr int kCmdEraseToFactory = 868;
inline constexpr int kCmdModelE = 840;  // 841 F, 842 S
inline constexpr int kCmdRebuildGrid = 912;

struct ConfigSession {
    TermContext* ctx = nullptr;  // out, texts, link, rx, commands, transfer (any may be null in tests)
    ParameterTable table;
    ConfigLineHooks hooks;  // inputs plan types, online data refresh (set by their owners)
    // Part of the date-and-time setting: takes a clock answer line before anything else does.
    std::function<bool(const std::string& line)> clockLine;

    std::atomic<bool> rebuildPosted{false};  // a 912 is queued and the GUI has not taken it yet

    // Where the table came from and which board is on the link (config/config_origin.h).
    ConfigOrigin origin;
    // The table a download was confirmed for (origin generation, identity generation); set on the
    // GUI thread before the job starts, taken by the job.
    std::atomic<bool> downloadApproved{false};
    std::atomic<std::uint64_t> approvedOrigin{0};
    std::atomic<std::uint64_t> approvedIdentity{0};
};

// Start-up: the template in the catalogue's language, the built-in S identity, then the saved
// target text when it is an identity, and a last reset.
void configSessionStart(ConfigSession& session, std::string_view savedTarget = {});

// The receive thread's consumer for every completed line: clock answer, configuration items,
// identity, the origin's record of the board and its listing. Never touches a window; posts 912
// when the table changed.
void configBoardLine(ConfigSession& session, const std::string& line);

// Posts 912 unless one is already waiting.
void configRequestRebuild(ConfigSession& session);
// The GUI takes the pending rebuild before rebuilding; later changes post a new one.
void configTakeRebuild(ConfigSession& session);

// 860 / 868: writes "conf\n" or "z;conf\n"; prints "conf" or "z;conf" when the write succeeded.
int configLoadFromBoard(ConfigSession& session);
int configEraseToFactory(ConfigSession& session);

// 840..842: applies the built-in identity of model E, F or S as if the board had sent it; the table
// then holds no configuration loaded from a board or a file.
bool configSelectModel(ConfigSession& session, char modelLetter);

// Download to board with a snapshot taken now: refuses the whole download (naming each parameter)
// when a value would run another board command; else sends the lines with sendLine and stops at
// the first failure or stop request. Returns 1 when every line was answered, else 0.
int configDownload(ConfigSession& session, const std::function<int(std::string_view line)>& sendLine,
                   const std::atomic<bool>* stop = nullptr);
// The job of command 864 on the transfer thread: configDownload over sendLineAwaitOk, but only for
// the table the user confirmed (configApproveDownload): when the table was reset or replaced since,
// nothing is sent and the terminal says so.
void configDownloadJob(ConfigSession& session);
// Records that the user confirmed a download of the table as it is now (GUI thread).
void configApproveDownload(ConfigSession& session);
// The link's open count (0 without a link).
std::uint64_t configLinkOpenCount(const ConfigSession& session);

// One line from the Inputs or Macros page: printed, applied to the table, written to the board
// (no reply awaited). A line that would run another board command (a ';' outside a macro's value,
// a control character) is refused with a message naming the parameter and the character: nothing
// is applied or written. Returns 1 when the line was written.
int configSendLine(ConfigSession& session, std::string_view line);
