// Firmware download through the board's boot loader (the body of transfer job 703).
//
// downloadImage opens the selected image, picks the path by the file name's extension and runs it:
//   "hex"  Intel-hex image, address-echo protocol: per block ':' and the two address bytes, echoed
//          by the high address byte; then the block, acknowledged with its first byte;
//   "bin"  binary image for the model S boot loader: ':' and a whole block, any byte acknowledges;
//          "go" starts the new firmware only after every block was acknowledged;
//   "binb" the ROM-monitor path (a hook; absent it reports that it is not available);
//   other  a text script, each line acknowledged by "ok".
// Each image path checks the image's board (its checksum, through the boot-loader table) against the
// connected board, sends "dl", reads the banner itself and switches to the boot loader's baud. The
// download holds the link (the receive thread is paused) from "dl" to the end, so no banner or
// acknowledgement byte is taken by the receive thread. The waits after the banner (Intel-hex: 500 +
// 500 ms and a 100 ms pause before the first header; binary: 1000 ms) are kept even when the banner
// comes at once: a boot loader may announce itself before it takes blocks. Baud and link are
// restored on every path.
// Results: 1 when the whole image (script) was sent and acknowledged, 0 otherwise; every failure
// prints its line, and a failed download never prints the normal summary.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "core/catalogue.h"
#include "core/term_output.h"
#include "transfer/banner_recognition.h"
#include "transfer/board_identity.h"
#include "transfer/transfer_link.h"

struct FirmwareDownload {
    TransferLink* link = nullptr;          // required
    TermOutput* out = nullptr;             // required
    const Catalogue* texts = nullptr;      // required
    DownloadMode* mode = nullptr;          // required
    BoardIdentityAccess* board = nullptr;  // required
    const std::atomic<bool>* stopRequest = nullptr;
    bool verbose = false;  // trace lines in place of the first pauses
    std::string productName = "VornLog";

    std::function<void(const std::string& text)> progress;   // the progress field
    std::function<void(const std::string& path)> opened;     // image opened (recent images)
    std::function<int(const std::string& path)> romMonitor;  // "binb" and "bin" in ROM-monitor mode
    bool romMonitorMode = false;
    std::function<void(int ms)> sleepMs;  // default: really sleep
    int bannerWaitMs = 1000;              // how long a banner is waited for
    int ackTimeoutMs = 2000;
};

int downloadImage(FirmwareDownload& d, const std::string& path);
