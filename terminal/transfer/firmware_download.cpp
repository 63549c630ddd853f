/*
 * Runs one firmware download. downloadImage opens the image, reports it and picks a Run path, or
 * the ROM-monitor hook, by the file's extension. Run binds the FirmwareDownload's required
 * pointers as references and gives each path shared helpers for sleeping, progress, stop checks,
 * banner reading, row choice and message lines. The hex and binary paths first check the image
 * against the board, then take the link, send "dl", read the banner, check the board again, choose
 * a row and switch to its baud. Their block loops break out to one shared tail, which drains stray
 * bytes, prints either the failure report or the summary, and restores the old baud. The script
 * path only takes the link and sends lines, each waiting for "ok".
 */
#include "transfer/firmware_download.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "transfer/boot_loader_table.h"
#include "transfer/firmware_image.h"
#include "transfer/transfer_messages.h"

namespace {

using Clock = std::chrono::steady_clock;

// The least time between "dl" (counted from the banner that answered it) and going on with the
// boot loader: the Intel-hex path then waits 500 ms more and pauses 100 ms before its first
// header; the binary path sends its first block.
constexpr int kHexBannerWaitMs = 500;
// Used only on the binary path, and only in an attempt where a banner was actually seen.
constexpr int kBinaryBannerWaitMs = 1000;

// The constructor dereferences link, out and texts, and the paths dereference mode and board, so
// all five must be set before downloadImage is called.
struct Run {
    FirmwareDownload& d;
    TermOutput& out;
    const Catalogue& texts;
    TransferLink& link;

    explicit Run(FirmwareDownload& dl) : d(dl), out(*dl.out), texts(*dl.texts), link(*dl.link) {}

    // With the sleepMs hook set, waits are handed to it instead of passing real time, so tests can
    // record them.
    void sleep(int ms) const {
        if (d.sleepMs) d.sleepMs(ms);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    // Sends the value as a decimal string, e.g. "1280" after ten 128-byte hex blocks; does nothing
    // without a progress hook.
    void progress(long value) const {
        if (d.progress) d.progress(std::to_string(value));
    }
    // A null stopRequest means the download can never be stopped.
    bool stopped() const { return d.stopRequest && d.stopRequest->load(); }
    // Sleep until at least ms have passed since from: a boot loader may print its banner before it
    // is ready to take a block, so the waits after "dl" are minimums even when the banner came early.
    void waitSince(Clock::time_point from, int ms) const {
        // Rounding up keeps the wait a minimum: 499.2 ms left becomes a 500 ms sleep. A deadline
        // already past sleeps not at all.
        auto left =
            std::chrono::ceil<std::chrono::milliseconds>(from + std::chrono::milliseconds(ms) - Clock::now()).count();
        if (left > 0) sleep(static_cast<int>(left));
    }

    void printChecksum(long bytes, std::uint32_t sum) const {
        termMessagef(out, "%ld [0x%lx] %s crc= 0x%X", bytes, static_cast<unsigned long>(bytes),
                     msgText(texts, "Mbytes").c_str(), static_cast<unsigned>(sum));
    }

    // The image's board against the connected board; false (and the message) when they differ.
    bool boardMatches(const BootLoaderRow& row) const {
        // A model letter of 0 means the connected board is not known yet, and that passes the
        // check.
        char model = d.board->modelLetter();
        if (model != 0 && model != row.model) {
            termMessagef(out, "%s: %s", msgText(texts, "MerrBoard").c_str(), d.board->targetText().c_str());
            return false;
        }
        return true;
    }

    // Prints the write error itself, so callers only return 0.
    bool sendText(const char* text) const {
        if (link.writeText(text)) return true;
        printText(out, texts, "MerWrite");
        return false;
    }

    // Read what the board says after "dl" for up to bannerWaitMs, line by line, into banner
    // recognition; ends at the first banner. The echo of "dl" is just a line that is no banner.
    // Returns when the banner came (else the time "dl" was sent): the boot loader's waits count
    // from there, so they hold however late the board read "dl".
    Clock::time_point readBanner(Clock::time_point dlSent) const {
        // The deadline is fixed once and each read gets only the time left, so bytes trickling in
        // cannot stretch the wait past bannerWaitMs.
        auto deadline = Clock::now() + std::chrono::milliseconds(d.bannerWaitMs);
        std::string line;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            int c = link.readByte(static_cast<int>(left));
            if (c < 0) break;
            // A newline or a NUL byte ends a line. Carriage returns are dropped, and a line stops
            // growing at 200 characters.
            if (c == '\n' || c == 0) {
                if (recogniseBanner(*d.mode, *d.board, cutAtLineEnd(line), d.productName)) return Clock::now();
                line.clear();
            } else if (c != '\r' && line.size() < 200) {
                line += static_cast<char>(c);
            }
        }
        // Text still without a line end at the deadline is tried as a banner too.
        if (!line.empty() && recogniseBanner(*d.mode, *d.board, cutAtLineEnd(line), d.productName)) return Clock::now();
        return dlSent;
    }

    // The row to send with: the banner's row when it shares the image's check value (the banner
    // picks the baud), else the image's row. nullptr (and the message) when no banner was seen.
    const BootLoaderRow* chooseRow(const BootLoaderRow& imageRow) const {
        // Banner recognition sets this record. binaryPath clears it beforehand.
        const BootLoaderRow* record = d.mode->record.load();
        if (!record) {
            printText(out, texts, "MnoDown");
            return nullptr;
        }
        return record->checkValue == imageRow.checkValue ? record : &imageRow;
    }

    void drain(const char* format) const {
        // Takes at most 20 leftover bytes without waiting and prints each one; an empty link or a
        // 0 byte ends it early.
        for (int i = 0; i < 20; ++i) {
            int c = link.readByte(0);
            if (c <= 0) break;
            termMessagef(out, format, c);
        }
    }

    void summary(long bytes, int blocks) const {
        termMessagef(out, "%ld(0x%lx) %s, %d %s", bytes, static_cast<unsigned long>(bytes),
                     msgText(texts, "Mbytes").c_str(), blocks, msgText(texts, "MPwritten").c_str());
    }
    // The byte figure is acknowledged blocks × block size, not what was written.
    void failureReport(bool byStop, long bytes, int blocks, int totalBlocks) const {
        termMessagef(out, "%s: %ld(0x%lx) %s, %d/%d %s", msgText(texts, byStop ? "MdlStopped" : "MdlFailed").c_str(),
                     bytes, static_cast<unsigned long>(bytes), msgText(texts, "Mbytes").c_str(), blocks, totalBlocks,
                     msgText(texts, "MPwritten").c_str());
    }

    int hexPath(std::ifstream& file);
    int binaryPath(std::ifstream& file, const std::string& path);
    int scriptPath(std::ifstream& file);
};

// Parses the whole Intel-hex image into a buffer, then sends it block by block with the
// address-echo handshake. Returns 1 only when every block of the chosen row was acknowledged.
int Run::hexPath(std::ifstream& file) {
    HexImage image;
    readHexImage(file, image);
    file.close();
    std::uint16_t sum = hexImageChecksumOf(image);
    printChecksum(image.byteCount, sum);

    const BootLoaderRow& imageRow = bootRowForCheck(sum);
    // The image must fill the row's area exactly: 128 × 248 = 31744 bytes passes, while 31743
    // fails with the checksum printed and nothing sent.
    if (static_cast<long>(imageRow.blockSize) * imageRow.blockCount != image.byteCount) {
        termMessagef(out, "%s %04x", msgText(texts, "MerrCrc").c_str(), static_cast<unsigned>(sum));
        return 0;
    }
    // The first check uses what is already known of the board. The second one, after the banner,
    // matters because banner recognition may change the board identity.
    if (!boardMatches(imageRow)) return 0;

    TakenLink hold(link);
    if (!hold.taken()) {
        printText(out, texts, "MdlBusy");
        return 0;
    }
    if (!sendText("dl\n")) return 0;
    // Gets the send time so that, without a banner, the minimum waits count from "dl".
    const Clock::time_point bannerAt = readBanner(Clock::now());
    if (!boardMatches(imageRow)) return 0;
    const BootLoaderRow* row = chooseRow(imageRow);
    if (!row) return 0;
    // Together with the 500 ms sleep below, at least 1000 ms pass between the banner and the first
    // header.
    waitSince(bannerAt, kHexBannerWaitMs);

    // Trace lines replace the first pauses with the verbose option.
    int traceBudget = d.verbose ? 10 : 0;
    // Each budget is decremented before it is tested, so 10 allows nine calls. Quiet runs sleep
    // 100 ms at the first nine pause points; verbose runs print nine trace lines and never pause.
    int pauseBudget = d.verbose ? 0 : 10;
    auto trace = [&](const std::string& text) {
        if (--traceBudget > 0) out.termMessage(text);
    };
    auto pause = [&] {
        if (--pauseBudget > 0) sleep(100);
    };

    // Saved before the switch so the tail can restore it. Every early return above happens before
    // the baud changes.
    int oldBaud = link.baud();
    trace("sleep 500 ms");
    sleep(500);
    link.setBaud(row->baud);

    const int size = row->blockSize;
    long address = 0;
    int blocks = 0;
    bool failed = false, byStop = false;
    for (int k = 0; k < row->blockCount; ++k) {
        // Only the low 16 bits of the address go into the header; e.g. block 3 of 128 bytes is at
        // 384 and sends lo 0x80, hi 0x01.
        address = static_cast<long>(k) * size;
        unsigned char lo = static_cast<unsigned char>(address & 0xFF);
        unsigned char hi = static_cast<unsigned char>((address >> 8) & 0xFF);
        const char header[3] = {':', static_cast<char>(lo), static_cast<char>(hi)};
        pause();
        trace(strFormat("send : %02x %02x", lo, hi));
        if (!link.write(header, 3)) {
            printText(out, texts, "MerWrite");
            failed = true;
            break;
        }
        int c = link.readByte(d.ackTimeoutMs);
        // A timeout prints the no-reply line and then also fails the echo check below, because a
        // negative value never equals a byte.
        if (c < 0) out.termMessage(msgFormat(texts, "MnoReply", 2, c));
        if (c != hi) {
            termMessagef(out, "expected: %02x got: %02x", hi, static_cast<unsigned>(c) & 0xFF);
            failed = true;
            break;
        }
        trace(strFormat("got : %02x", c));
        pause();
        // The size check above keeps every block inside the buffer.
        const unsigned char* block = image.buffer.data() + address;
        pause();
        trace(strFormat("send %02x %02x %02x %02x..", block[0], block[1], block[2], block[3]));
        if (!link.write(reinterpret_cast<const char*>(block), static_cast<std::size_t>(size))) {
            printText(out, texts, "MerWrite");
            failed = true;
            break;
        }
        // address now points past the block, so progress and the final summary count whole blocks.
        address += size;
        progress(address);
        // A stop here ends the download before this block's acknowledgement is read, so the block
        // is not counted.
        if (stopped()) {
            byStop = failed = true;
            break;
        }
        c = link.readByte(d.ackTimeoutMs);
        if (c < 0) {
            out.termMessage(msgFormat(texts, "MnoReply", 3, c));
            failed = true;
            break;
        }
        if (c != block[0]) {
            termMessagef(out, "expected: %02x got: %02x", block[0], static_cast<unsigned>(c));
            failed = true;
            break;
        }
        trace(strFormat("got : %02x", c));
        pause();
        ++blocks;
        // A stop that comes after the last acknowledged block does not turn a finished download
        // into a stopped one.
        if (stopped() && blocks < row->blockCount) {
            byStop = failed = true;
            break;
        }
    }
    drain("got junk : %02x");
    if (failed) failureReport(byStop, static_cast<long>(blocks) * size, blocks, row->blockCount);
    else
        summary(address, blocks);
    link.setBaud(oldBaud);
    return failed ? 0 : 1;
}

// In ROM-monitor mode, hands the file to the hook. Otherwise it reads the whole file, sends it in
// padded frames and ends with "go".
int Run::binaryPath(std::ifstream& file, const std::string& path) {
    if (d.romMonitorMode) {
        file.close();
        if (d.romMonitor) return d.romMonitor(path);
        printText(out, texts, "MdlNoRom");
        return 0;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    std::uint32_t sum = binaryImageChecksumOf(bytes);
    printChecksum(static_cast<long>(binaryImageWordBytes(bytes)), sum);
    const BootLoaderRow& imageRow = bootRowForCheck(sum);
    if (!boardMatches(imageRow)) return 0;

    // Clears any earlier record, so only a banner answering this download's "dl" can select a row.
    d.mode->record.store(nullptr);
    TakenLink hold(link);
    if (!hold.taken()) {
        printText(out, texts, "MdlBusy");
        return 0;
    }
    // Makes at most two "dl" attempts and stops once a banner has set the record. Before each
    // attempt, up to 20 pending bytes are discarded without waiting.
    for (int attempt = 0; attempt < 2 && !d.mode->record.load(); ++attempt) {
        for (int i = 0; i < 20; ++i)
            if (link.readByte(0) < 0) break;
        if (!sendText("dl\n")) return 0;
        const Clock::time_point bannerAt = readBanner(Clock::now());
        // If neither attempt brings a banner, chooseRow reports that the board is not in download
        // mode.
        if (d.mode->record.load()) waitSince(bannerAt, kBinaryBannerWaitMs);
    }
    if (!boardMatches(imageRow)) return 0;
    const BootLoaderRow* row = chooseRow(imageRow);
    if (!row) return 0;

    int oldBaud = link.baud();
    link.setBaud(row->baud);

    const std::size_t size = static_cast<std::size_t>(row->blockSize);
    // Rounded up: 1000 bytes in 256-byte blocks make 4 frames, and 20000 bytes make 79.
    const int totalBlocks = static_cast<int>((bytes.size() + size - 1) / size);
    std::vector<char> frame(size + 1);
    long sent = 0;
    int blocks = 0;
    bool failed = false, byStop = false;
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        // A short last block is sent at full length, its tail as erased flash.
        std::size_t n = std::min(size, bytes.size() - at);
        frame[0] = ':';
        // Refilled for every frame, so a short last block is followed by 0xFF rather than bytes
        // from the frame before.
        std::fill(frame.begin() + 1, frame.end(), static_cast<char>(0xFF));
        std::copy(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n), frame.begin() + 1);
        if (d.verbose)
            termMessagef(out, "send: : %02x %02x %02x %02x", frame[1] & 0xFF, frame[2] & 0xFF, frame[3] & 0xFF,
                         frame[4] & 0xFF);
        if (!link.write(frame.data(), frame.size())) {
            printText(out, texts, "MerWrite");
            failed = true;
            break;
        }
        // Counts the full frame length, so a 1000-byte image reports 1024 bytes sent.
        sent += static_cast<long>(size);
        progress(sent);
        if (stopped()) {
            byStop = failed = true;
            break;
        }
        // Any byte counts as an acknowledgement; only a timeout fails.
        int c = link.readByte(d.ackTimeoutMs);
        if (c < 0) {
            out.termMessage(msgFormat(texts, "MnoReply", 4, c));
            failed = true;
            break;
        }
        if (d.verbose) termMessagef(out, "got: %02x", c);
        ++blocks;
        if (stopped() && blocks < totalBlocks) {
            byStop = failed = true;
            break;
        }
    }
    drain("got junk: %02x");
    if (failed) {
        // The board keeps waiting in its boot loader: no "go" for a half-written flash.
        failureReport(byStop, static_cast<long>(blocks) * static_cast<long>(size), blocks, totalBlocks);
    } else {
        summary(sent, blocks);
        // If writing "go" fails, the result becomes 0 even though the summary was already printed.
        if (!sendText("go\n")) failed = true;
    }
    link.setBaud(oldBaud);
    return failed ? 0 : 1;
}

// Sends a text file line by line. Each line waits for "ok" and is resent until acknowledged, with
// at most ten retries over the whole script.
int Run::scriptPath(std::ifstream& file) {
    TakenLink hold(link);
    if (!hold.taken()) {
        printText(out, texts, "MdlBusy");
        return 0;
    }
    std::string line;
    int retries = 0, lines = 0;
    bool error = false;
    while (!error && std::getline(file, line)) {
        // Keeps at most 99 characters, cuts the line end and appends one newline, so "rn=1\r" goes
        // out as "rn=1\n".
        line = cutAtLineEnd(line.substr(0, 99)) + "\n";
        for (;;) {
            if (!link.writeText(line)) {
                printText(out, texts, "MerWrite");
                error = true;
                break;
            }
            static const char expected[3] = {'o', 'k', '\n'};
            bool acknowledged = true;
            for (char e : expected) {
                int c = link.readByte(d.ackTimeoutMs);
                // Upper case is folded, so "OK\n" is accepted too; a timeout value never matches.
                if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
                if (c != e) {
                    acknowledged = false;
                    break;
                }
            }
            if (acknowledged) break;
            // Before the retry, waits up to 100 ms for each of ten bytes, then takes up to twenty
            // more without waiting, to clear the rest of the board's answer.
            for (int i = 0; i < 10; ++i) link.readByte(100);
            for (int i = 0; i < 20; ++i) link.readByte(0);
            // Retries are counted across all lines, not per line.
            if (++retries >= 10) {
                out.termMessage(msgFormat(texts, "MnoReply", 5, 0));
                error = true;
                break;
            }
        }
        if (error) break;
        progress(++lines);
        if (stopped()) {
            printText(out, texts, "MdlScriptStop");
            error = true;
        }
    }
    // The retry count is printed on success as well.
    if (retries != 0) termMessagef(out, "%d retries", retries);
    if (!error) out.termMessage("ok");
    return error ? 0 : 1;
}

}  // namespace

// Resets progress to 0 and opens the image in binary mode; the result is the chosen path's result.
int downloadImage(FirmwareDownload& d, const std::string& path) {
    Run run(d);
    run.progress(0);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        printTextDetail(*d.out, *d.texts, "MerOp", path);
        return 0;
    }
    printTextDetail(*d.out, *d.texts, "Mopen", path);
    if (d.opened) d.opened(path);

    std::string ext = imageExtension(path);
    if (ext == "bin") return run.binaryPath(file, path);
    // "binb" always goes to the hook, whatever romMonitorMode says.
    if (ext == "binb") {
        file.close();
        if (d.romMonitor) return d.romMonitor(path);
        printText(*d.out, *d.texts, "MdlNoRom");
        return 0;
    }
    if (ext == "hex") return run.hexPath(file);
    // Any other extension, including none, is treated as a text script.
    return run.scriptPath(file);
}
