// Data upload: copies a file from the board's memory card into a file on the PC.
//
// The Upload tab (or a line "up <name>" from the board) starts an upload: the host file is opened
// and the board is asked with "up <target> [<resume point>]" ("up -b" for the binary form). The
// receive thread then hands every line to uploadLine: lines beginning with ">" are records, stored
// in the host file (binary form: hexadecimal pairs become bytes) and added to the record ring; the
// first other line ends the upload with "upload %s -> %s: %d lines". A resumed upload asks only for
// what follows the host file's last time stamp and drops the records already stored. An upload
// that ends before any data line (whatever the board's words: no such file, no card) writes
// nothing: the host file stays as it was, or is not created, and no ".part" is left.
//
// The records go to "<host file>.part" (in append mode a copy of the host file first; a name not yet
// taken, so an earlier kept ".part" is never overwritten), which is renamed onto the host file it
// was made for only when the board ended the upload, and in append mode only while that host file
// is still the one it was copied from. A write error, a lost link or a new start keeps the ".part"
// file and says so. Every host path an upload writes is checked: a name typed into the Host File
// field or sent by the board lies inside the upload folder; only the file dialog picks another
// folder. With "115200 baud" the board and the port switch to 115200 before the upload
// ("bi=115200") and back at the first "ok" line after it.
//
// All state sits in UploadState under its mutex: the receive thread (uploadLine) and the GUI thread
// (start, stop, the page's refresh) both use it. The link is never used while the mutex is held by
// a caller that waits for the receive thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/catalogue.h"
#include "core/term_output.h"
#include "transfer/record_ring.h"
#include "transfer/transfer_link.h"

// What a host file was when an upload began: it is replaced only while it is still that.
struct HostFileStamp {
    bool exists = false;
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // nanoseconds of the file clock
    bool operator==(const HostFileStamp&) const = default;
};

struct UploadState {
    // Services (set once before use).
    TransferLink* link = nullptr;
    TermOutput* out = nullptr;
    const Catalogue* texts = nullptr;
    std::function<void(bool active)> activeChanged;  // the receive thread's upload-to-file flag

    mutable std::mutex mutex;  // guards everything below
    std::string folder;        // the upload folder: the directory current at start-up
    std::string hostFolder;    // the folder the host name lies in (the upload folder or the dialog's)
    std::string hostPath;      // the file on the PC: hostFolder and hostName
    std::string hostName;      // as the Host File field shows it
    std::string targetName;    // the file on the board
    std::string resumePoint;   // the Load-from field
    std::string skipPrefix;
    bool appendMode = true;  // "Append to file" (else "Create file")
    bool skipping = false;
    std::FILE* file = nullptr;   // open while an upload is active
    std::string partPath;        // where the records go until the upload is complete
    std::string fileHostPath;    // the host file the ".part" is for (fixed when it was opened)
    bool partIsCopy = false;     // append mode: the ".part" began as a copy of that host file
    bool partInherited = false;  // the ".part" holds what an earlier upload of this file received
    bool sawData = false;        // a data line (">") came in this upload
    HostFileStamp hostStamp;     // that host file when the ".part" was made
    bool binary = false;
    int lineCount = 0;
    int savedBaud = 0;  // the speed to return to after a fast upload, or 0
    bool chartFlag = false;
    bool stopSent = false;       // the user interrupted this upload
    std::string sentCommand;     // the "up" command of this upload (its echo is not the end)
    std::uint64_t revision = 0;  // grows whenever a field the page shows changed
    RecordRing ring;
    // Progress: the data bytes of this upload (records as the card holds them), when it started
    // and when its last line came, and the target's size from a card listing seen before it.
    std::function<std::int64_t()> clockMs;  // a monotonic clock; empty: the steady clock
    std::uint64_t bytesReceived = 0;
    std::int64_t startedMs = 0;
    std::int64_t lastLineMs = 0;
    bool progressShown = false;  // an upload ran since the start
    bool resumed = false;        // this upload asked only for what follows a resume point
    std::optional<std::uint64_t> listedSize;
    std::string listedName;  // the file the listed size belongs to

    ~UploadState();
};

struct UploadRequest {
    bool sendCommand = true;  // Start button (a board-initiated upload sends nothing)
    bool fast = false;        // "115200 baud"
    bool binary = false;      // "Binary"
    std::string loadFrom;     // the Load-from field
    std::string targetName;   // the Target File field
    std::string hostName;     // the Host File field
    bool append = true;       // "Append to file"
};

// What the page shows, copied under the mutex.
struct UploadView {
    std::string hostName, hostPath, hostDir, targetName, resumePoint;
    bool appendMode = true;
    bool active = false;
    int lineCount = 0;
    std::uint64_t revision = 0;
    std::string progress;  // bytes, rate, elapsed time (and share and time left); empty before any upload
};

// Default paths: the folder, and host and target names both the data file name.
void uploadSetup(UploadState& s, const std::string& folder, const std::string& dataFileName);
// Recompute the resume point and skip prefix from the host file.
void uploadRefresh(UploadState& s);
// The Host File field: a changed name becomes the host name inside the upload folder. A name that
// would leave the folder is not taken (false); Start then refuses it with a message.
bool uploadTakeHostName(UploadState& s, const std::string& field);
// A host file chosen with the file dialog (any folder); its name becomes the target name too.
void uploadChooseHostFile(UploadState& s, const std::string& path);
// Start an upload (GUI thread). 1 started, 0 refused or the file could not be opened.
int uploadStart(UploadState& s, const UploadRequest& request);
// Every completed line from the board (receive thread).
void uploadLine(UploadState& s, const std::string& line);
// Stop button / Stop menu: one blank asks the board to end its output.
void uploadStop(UploadState& s);
// Periodic check: an active upload whose link is gone fails (".part" kept).
void uploadCheckLink(UploadState& s);
// End an active upload as incomplete (".part" kept, reported), e.g. when the program ends;
// reasonKey is the catalogue key of the reason ("MupExit").
void uploadAbandon(UploadState& s, const char* reasonKey);
bool uploadActive(const UploadState& s);
UploadView uploadView(const UploadState& s);

// A file name the board may name: a plain base name (no separator, no "..", not empty).
bool isPlainUploadName(const std::string& name);
