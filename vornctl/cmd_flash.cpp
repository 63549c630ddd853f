// vornctl flash: firmware download through the board's boot loader, or for a ".binb" image through
// the processor's ROM monitor (VornTerm's download job and its ROM-monitor path, same refusals).
//
// The boot-loader paths check the image against the board, so the board is identified first
// (BoardConnection::identify); the ROM-monitor path compares no check value and starts with its own
// hand-over, as in VornTerm. With --json one object tells the outcome.
#include <filesystem>
#include <fstream>

#include "app/line_order.h"
#include "transfer/banner_recognition.h"
#include "transfer/board_link_adapter.h"
#include "transfer/boot_loader_table.h"
#include "transfer/firmware_download.h"
#include "transfer/firmware_image.h"
#include "transfer/samba_download.h"
#include "vornctl/board_connection.h"
#include "vornctl/json_text.h"
#include "vornctl/progress_bar.h"

namespace {

// What the download's progress counts up to: the data bytes of an Intel-hex image, the bytes of a
// binary image, the lines of a script; 0 when unknown.
std::int64_t progressTotal(const std::string& path) {
    const std::string extension = imageExtension(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    if (extension == "hex") {
        HexImage image;
        readHexImage(in, image);
        return image.byteCount;
    }
    if (extension == "bin" || extension == "binb") {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (ec) return 0;
        if (extension == "bin") return static_cast<std::int64_t>(size);
        // The ROM monitor counts whole pages, the last one padded.
        const std::int64_t page = bootLoaderEndRow().blockSize;
        return (static_cast<std::int64_t>(size) + page - 1) / page * page;
    }
    std::int64_t lines = 0;
    std::string line;
    while (std::getline(in, line)) ++lines;
    return lines;
}

}  // namespace

int runFlash(const GlobalOptions& options, ConsoleOutput& console) {
    if (options.args.size() != 1 || options.args[0].empty() || options.args[0][0] == '-') {
        console.error("vornctl flash: give one image file");
        return kExitUsage;
    }
    const std::string& path = options.args[0];
    if (!std::filesystem::is_regular_file(path)) {
        console.error("vornctl flash: cannot read " + path);
        return kExitFailed;
    }
    const bool romMonitor = imageExtension(path) == "binb";
    DownloadMode mode;
    LocalBoardIdentity identity;
    BoardConnection board(options, console);
    if (const int status = openBoard(options, board, console); status != kExitOk) return status;
    board.session.subscribeLines(
        line_order::kBootBanner,
        [&](const std::string& line) { recogniseBanner(mode, identity, line, board.texts.productName); },
        LineDelivery::NotDuringFileUpload);
    board.startReceiving();
    // The image is checked against the board it is meant for, so the board must say who it is
    // (a board already in its boot loader has named itself by its banner).
    if (!romMonitor) {
        if (const auto id = board.identify()) identity.set(id->modelLetter, id->targetText);
        else if (!mode.record.load())
            return kExitFailed;
    }

    BoardLinkAdapter adapter(board.link, board.rx);
    ProgressBar bar(!options.quiet && ProgressBar::stderrIsTerminal(), progressTotal(path));
    std::int64_t bytes = 0;  // the last count the download reported
    auto progress = [&bar, &bytes](const std::string& text) {
        if (text.empty() || text[0] < '0' || text[0] > '9') return;  // "init done"
        bytes = std::atoll(text.c_str());
        bar.update(bytes);
    };
    FirmwareDownload d;
    d.link = &adapter;
    d.out = &console;
    d.texts = &board.texts;
    d.mode = &mode;
    d.board = &identity;
    d.productName = board.texts.productName;
    d.progress = progress;
    d.romMonitor = [&](const std::string& image) {
        SambaDownload s;
        s.link = &adapter;
        s.out = &console;
        s.texts = &board.texts;
        s.progress = progress;
        board.rx.extraLineEnd = '#';  // the monitor's prompt ends a line, as in VornTerm
        const int ok = sambaDownloadFile(s, image);
        board.rx.extraLineEnd = 0;
        return ok;
    };
    const int ok = downloadImage(d, path);
    bar.finish();
    if (options.json) {
        const std::string extension = imageExtension(path);
        const char* via = romMonitor                                 ? "ROM monitor"
                          : extension == "hex" || extension == "bin" ? "boot loader"
                                                                     : "script";
        std::string text = "{\"image\": " + jsonString(path) + ", \"via\": " + jsonString(via) +
                           ", \"ok\": " + (ok == 1 ? "true" : "false") + ", \"" +
                           (std::string(via) == "script" ? "lines" : "bytes") + "\": " + std::to_string(bytes);
        if (romMonitor) text += ", \"pages\": " + std::to_string(bytes / bootLoaderEndRow().blockSize);
        console.result(text + "}\n");
    }
    return ok == 1 ? kExitOk : kExitFailed;
}
