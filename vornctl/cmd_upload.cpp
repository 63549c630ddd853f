// vornctl upload: a data file from the board's memory card into a file (VornTerm's upload).
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/line_order.h"
#include "transfer/board_link_adapter.h"
#include "transfer/data_upload.h"
#include "vornctl/board_connection.h"
#include "vornctl/progress_bar.h"

namespace {

constexpr int kSilenceLimitMs = 15000;  // an upload whose board sends nothing this long fails
constexpr int kBaudBackMs = 5000;       // after a fast upload: the board's "ok" switches back

bool startsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

int runUpload(const GlobalOptions& options, ConsoleOutput& console) {
    std::string name, outPath;
    bool resume = false, fast = false, binary = false;
    for (std::size_t i = 0; i < options.args.size(); ++i) {
        const std::string& a = options.args[i];
        if (a == "-o" && i + 1 < options.args.size()) outPath = options.args[++i];
        else if (a == "--resume")
            resume = true;
        else if (a == "--fast")
            fast = true;
        else if (a == "--binary")
            binary = true;
        else if (name.empty() && !a.empty() && a[0] != '-')
            name = a;
        else {
            console.error("vornctl upload: unexpected argument " + a);
            return kExitUsage;
        }
    }
    if (name.empty()) {
        console.error("vornctl upload: give the name of the file on the card");
        return kExitUsage;
    }
    if (outPath.empty()) {
        if (!isPlainUploadName(name)) {
            console.error("vornctl upload: " + name + " is no plain file name; give -o FILE");
            return kExitUsage;
        }
        outPath = name;
    }
    const std::filesystem::path host = std::filesystem::absolute(outPath);
    if (host.filename().empty()) {
        console.error("vornctl upload: -o wants a file, got " + outPath);
        return kExitUsage;
    }

    UploadState upload;  // before the connection: the receive thread stops before it goes
    std::mutex endMutex;
    std::string endLine;
    BoardConnection board(options, console);
    BoardLinkAdapter adapter(board.link, board.rx);
    // The receive thread may still be switching the speed back through the adapter when the
    // command returns: it is stopped before the adapter goes.
    struct ReceiverStopper {
        Receiver& rx;
        ~ReceiverStopper() { receiverStop(rx); }
    } stopReceiverFirst{board.rx};
    upload.link = &adapter;
    upload.out = &console;
    upload.texts = &board.texts;
    upload.activeChanged = [&board](bool active) { board.rx.capturing = active; };
    uploadSetup(upload, host.parent_path().string(), host.filename().string());
    if (const int status = openBoard(options, board, console); status != kExitOk) return status;
    board.session.subscribeLines(
        line_order::kUpload,
        [&](const std::string& line) {
            const bool wasActive = uploadActive(upload);
            uploadLine(upload, line);
            if (wasActive && !uploadActive(upload)) {
                std::lock_guard lock(endMutex);
                endLine = line;
            }
        },
        LineDelivery::Always);
    board.startReceiving();

    UploadRequest request;
    request.fast = fast;
    request.binary = binary;
    request.targetName = name;
    request.hostName = host.filename().string();
    request.append = resume;
    if (resume) {
        uploadRefresh(upload);
        request.loadFrom = uploadView(upload).resumePoint;
    }
    const std::size_t messagesBefore = console.messages().size();
    if (uploadStart(upload, request) != 1) return kExitFailed;

    // The board does not tell the file's size: the bar shows the bytes stored and their rate.
    ProgressBar bar(!options.quiet && ProgressBar::stderrIsTerminal(), 0, "B");
    std::string partPath;
    {
        std::lock_guard lock(upload.mutex);
        partPath = upload.partPath;
    }
    std::error_code ec;
    const auto startSize = std::filesystem::file_size(partPath, ec);
    const std::int64_t already = ec ? 0 : static_cast<std::int64_t>(startSize);
    using namespace std::chrono;
    int lastCount = -1;
    auto lastChange = steady_clock::now();
    while (uploadActive(upload)) {
        std::this_thread::sleep_for(milliseconds(50));
        uploadCheckLink(upload);
        const int count = uploadView(upload).lineCount;
        const auto size = std::filesystem::file_size(partPath, ec);
        if (!ec) bar.update(static_cast<std::int64_t>(size) - already);
        if (count != lastCount) {
            lastCount = count;
            lastChange = steady_clock::now();
        } else if (steady_clock::now() - lastChange > milliseconds(kSilenceLimitMs)) {
            uploadAbandon(upload, "MupSilent");
        }
    }
    bar.finish();
    // The board's "ok" after the upload brings board and port back to the old speed; a board that
    // sends none keeps the new speed, which costs nothing of the data.
    bool speedConfirmed = true;
    if (fast) {
        const auto deadline = steady_clock::now() + milliseconds(kBaudBackMs);
        for (;;) {
            {
                std::lock_guard lock(upload.mutex);
                if (upload.savedBaud == 0) break;
            }
            if (steady_clock::now() > deadline) {
                speedConfirmed = false;
                break;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
    }
    // Done only when the board ended the file normally and the host file was put in place.
    std::string end;
    {
        std::lock_guard lock(endMutex);
        end = endLine;
    }
    bool replaced = false;
    const auto messages = console.messages();
    for (std::size_t i = messagesBefore; i < messages.size(); ++i)
        if (messages[i].rfind("upload ", 0) == 0) replaced = true;
    const bool complete =
        replaced && !end.empty() && !startsWithNoCase(end, "error") && !startsWithNoCase(end, "upload interrupted");
    if (!speedConfirmed)
        console.error(std::string("vornctl upload: ") + (complete ? "warning: " : "") +
                      "the board did not confirm the end; it may still run at 115200 baud");
    if (!complete) {
        console.error("vornctl upload: failed" + (end.empty() ? std::string() : ": " + end));
        return kExitFailed;
    }
    return kExitOk;
}
