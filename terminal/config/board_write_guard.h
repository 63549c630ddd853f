// "Download to board" (864) and "Erase to Factory Standard" (868) as the user starts them: both
// ask before they write to the board, and send nothing on No.
//
// Download refuses outright when no configuration was loaded from a board or from a file. Else it
// asks one question that names the board on the link (its identity line), says where the table
// came from, and how many of the items to send differ from that board's last listing (the first
// few ids). When the table was made for another model or firmware, or the board has not
// identified itself since the link was opened, the question is a warning that is always asked;
// otherwise the user may tick "don't ask again", which holds until the program ends. A confirmed
// download starts the transfer job for exactly that table (configApproveDownload).
//
// The questions go through an AskUser (core/user_question.h): the main window answers with a
// message box, a test answers directly. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "config/config_session.h"
#include "core/user_question.h"

struct BoardWriteGuard {
    bool downloadAskSkipped = false;  // "don't ask again until VornTerm is closed" was ticked
};

// What a download of the table as it is now needs from the user.
struct DownloadQuestion {
    bool refused = false;  // nothing loaded: refusal says why, nothing is asked
    std::string refusal;
    UserQuestion question;               // warning set: another model or an unidentified board
    std::vector<std::string> differing;  // ids that differ from the board's last listing
    bool listingCompared = false;        // a listing of this board was there to compare with
};

// Shows at most this many differing ids in the question.
inline constexpr std::size_t kDifferingIdsShown = 5;

DownloadQuestion composeDownloadQuestion(ConfigSession& session, const Catalogue& texts);

// 864 after the edits were committed: refuses, or asks, and starts the job when confirmed.
// Returns 1 when the job was started.
int guardedDownload(ConfigSession& session, BoardWriteGuard& guard, const AskUser& ask);

// 868: asks first, naming the board's identity line; writes "z;conf" only on Yes. With no link open
// nothing is asked: the write reports that the port is not open. Returns 1 when the command was
// written.
int guardedErase(ConfigSession& session, const AskUser& ask);
