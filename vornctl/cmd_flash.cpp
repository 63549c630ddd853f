// vornctl flash: firmware download through the board's boot loader (VornTerm's download job).
#include <filesystem>
#include <fstream>

#include "transfer/banner_recognition.h"
#include "transfer/board_link_adapter.h"
#include "transfer/firmware_download.h"
#include "transfer/firmware_image.h"
#include "vornctl/board_connection.h"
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
        return ec ? 0 : static_cast<std::int64_t>(size);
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
    DownloadMode mode;
    LocalBoardIdentity identity;
    BoardConnection board(options, console);
    if (const int status = openBoard(options, board, console); status != kExitOk) return status;
    board.rx.consumers.bootBanner = [&](const std::string& line) {
        recogniseBanner(mode, identity, line, board.texts.productName);
    };
    board.startReceiving();
    // The image is checked against the board it is meant for, so the board must say who it is
    // (a board already in its boot loader has named itself by its banner).
    if (const auto id = board.queryIdentity()) identity.set(id->modelLetter, id->targetText);
    else if (!mode.record.load()) return kExitFailed;

    BoardLinkAdapter adapter(board.link, board.rx);
    ProgressBar bar(!options.quiet && ProgressBar::stderrIsTerminal(), progressTotal(path));
    FirmwareDownload d;
    d.link = &adapter;
    d.out = &console;
    d.texts = &board.texts;
    d.mode = &mode;
    d.board = &identity;
    d.productName = board.texts.productName;
    d.progress = [&bar](const std::string& text) { bar.update(std::atoll(text.c_str())); };
    const int ok = downloadImage(d, path);
    bar.finish();
    return ok == 1 ? kExitOk : kExitFailed;
}
