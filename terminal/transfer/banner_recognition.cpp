/*
 * Matches one board line against the boot loaders' banners, arming or disarming the download mode
 * that the receive and transfer threads share.
 */
#include "transfer/banner_recognition.h"

const BootLoaderRow* recogniseBanner(DownloadMode& mode, BoardIdentityAccess& board, std::string_view line,
                                     std::string_view productName) {
    const BootLoaderRow* row = bootRowForBanner(line);
    if (row) {
        mode.record.store(row);
        mode.missCount.store(0);
        std::string target(productName);
        target += ' ';
        target += row->model;
        target += " download";
        board.setFromBanner(row->model, target);
        return row;
    }
    // fetch_add returns the old count, so the fourth miss in a row (3 + 1 > 3) clears the record.
    if (mode.missCount.fetch_add(1) + 1 > 3) mode.record.store(nullptr);
    return nullptr;
}

std::string cutAtLineEnd(std::string_view text) {
    // The explicit length keeps the zero byte in the set; with no line end, the whole text is
    // kept.
    std::size_t end = text.find_first_of(std::string_view("\0\r\n", 3));
    return std::string(text.substr(0, end));
}
