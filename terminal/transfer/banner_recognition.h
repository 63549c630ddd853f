// Boot-loader banner recognition: tells whether the board sits in its boot loader, and which one.
//
// Every line the board sends (from the receive thread while no upload runs, and from the download
// itself while it holds the link) goes through recogniseBanner. A line equal to a boot loader's
// banner arms the download mode with that row and names the board's model; four lines in a row that
// are not a banner disarm it. The record and the miss count are atomics, so both threads may call.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "transfer/board_identity.h"
#include "transfer/boot_loader_table.h"

struct DownloadMode {
    std::atomic<const BootLoaderRow*> record{nullptr};  // row of the banner seen last, or none
    std::atomic<int> missCount{0};                      // lines since that banner
};

// Offer one line (without its line end). Returns the row when the line is a banner, else nullptr.
// A banner sets the board's model and its target text "<product> <model> download".
const BootLoaderRow* recogniseBanner(DownloadMode& mode, BoardIdentityAccess& board, std::string_view line,
                                     std::string_view productName);

// Cut a text read raw from the link at its first zero byte, carriage return and line feed.
std::string cutAtLineEnd(std::string_view text);
