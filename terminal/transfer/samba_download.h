// Firmware download of model S through the processor's ROM boot monitor (no Qt).
//
// sambaDownloadImage takes the whole image, refuses an empty one and one larger than the flash
// (1024 pages of 256 bytes) before anything is sent, then: asks the running firmware to hand over
// ("dl", "samba"), synchronises the monitor's baud detection, sets the flash mode, loads the flash
// applet into RAM and, page by page, loads 256 bytes (the last page zero-padded) and runs the applet,
// which must acknowledge each page. Only when every page was acknowledged does it set the
// boot-from-flash bit and reset the processor. The monitor's byte protocol is SambaMonitor's.
// Results: 1 success, 0 failure (with its message line and what was written).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "core/term_output.h"
#include "transfer/transfer_link.h"

struct SambaDownload {
    TransferLink* link = nullptr;      // required
    TermOutput* out = nullptr;         // required
    const Catalogue* texts = nullptr;  // required
    const std::atomic<bool>* stopRequest = nullptr;
    bool verbose = false;
    std::function<void(const std::string& text)> progress;  // the progress field
    std::function<void(int ms)> sleepMs;                    // default: really sleep
    int unitMs = 100;                                       // one read of a wait's budget
    std::span<const unsigned char> applet;                  // empty: the built-in flash applet
};

// The largest image the flash takes.
std::size_t sambaMaxImageBytes();

int sambaDownloadImage(SambaDownload& d, const std::vector<unsigned char>& image);
// Read the file whole and download it; "Error open" when it cannot be read.
int sambaDownloadFile(SambaDownload& d, const std::string& path);
