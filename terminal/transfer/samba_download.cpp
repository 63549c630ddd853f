/*
 * Downloads a raw model S image into flash through SambaMonitor. sambaDownloadFile reads the file,
 * capped one byte past the flash size, and passes it to sambaDownloadImage. That function checks
 * the size and takes the link. It then drives the monitor hand-over, loads the flash applet, and
 * sends each page's parameters and data before running the applet. Page size, page count and baud
 * all come from bootLoaderEndRow. The hooks in SambaDownload (progress, sleepMs, stopRequest,
 * applet) let tests run without real delays.
 */
#include "transfer/samba_download.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "transfer/boot_loader_table.h"
#include "transfer/firmware_image.h"
#include "transfer/flash_applet.h"
#include "transfer/samba_monitor.h"
#include "transfer/transfer_messages.h"

namespace {

// The exclusive-or of the image's whole little-endian 32-bit words (shown, never checked).
std::uint32_t wordXor(const std::vector<unsigned char>& image) {
    std::uint32_t x = 0;
    // The condition i + 4 <= size leaves out 1 to 3 trailing bytes, so a 1001-byte image gives 250
    // words.
    for (std::size_t i = 0; i + 4 <= image.size(); i += 4)
        x ^= static_cast<std::uint32_t>(image[i]) | static_cast<std::uint32_t>(image[i + 1]) << 8 |
             static_cast<std::uint32_t>(image[i + 2]) << 16 | static_cast<std::uint32_t>(image[i + 3]) << 24;
    return x;
}

}  // namespace

std::size_t sambaMaxImageBytes() {
    const BootLoaderRow& row = bootLoaderEndRow();
    // This is the end row's blockSize times blockCount. The tests expect 262144.
    return static_cast<std::size_t>(row.blockSize) * static_cast<std::size_t>(row.blockCount);
}

int sambaDownloadImage(SambaDownload& d, const std::vector<unsigned char>& image) {
    TermOutput& out = *d.out;
    const Catalogue& texts = *d.texts;
    TransferLink& link = *d.link;
    const BootLoaderRow& row = bootLoaderEndRow();
    const std::size_t pageSize = static_cast<std::size_t>(row.blockSize);
    auto progress = [&](const std::string& text) {
        if (d.progress) d.progress(text);
    };
    auto sleep = [&](int ms) {
        if (d.sleepMs) d.sleepMs(ms);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };

    // The printed count covers whole words only: 1000 bytes print as "1000 [0x3e8]".
    const std::size_t wordBytes = binaryImageWordBytes(image);
    termMessagef(out, "%zu [0x%zx] %s crc= 0x%X", wordBytes, wordBytes, msgText(texts, "Mbytes").c_str(),
                 static_cast<unsigned>(wordXor(image)));
    // Refused before "dl": the page index has 10 bits, and an empty image would only set the boot bit.
    if (image.empty()) {
        printText(out, texts, "MsbEmpty");
        return 0;
    }
    if (image.size() > sambaMaxImageBytes()) {
        out.termMessage(msgFormat(texts, "MsbTooBig", static_cast<long>(sambaMaxImageBytes())));
        return 0;
    }
    // An empty d.applet means the built-in applet bytes. A given span must stay valid for the
    // whole call.
    const std::span<const unsigned char> applet =
        d.applet.empty() ? std::span<const unsigned char>(flashAppletBytes(), flashAppletSize()) : d.applet;

    // The baud is set before the link is taken. Network links keep their own speed.
    if (!link.isNetwork()) link.setBaud(row.baud);
    // hold keeps the link for the rest of the function and releases it on every return.
    TakenLink hold(link);
    if (!hold.taken()) {
        printText(out, texts, "MdlBusy");
        return 0;
    }
    SambaMonitor monitor(link, out, texts);
    monitor.verbose = d.verbose;
    monitor.unitMs = d.unitMs;
    monitor.sleepMs = d.sleepMs;

    // Hand-over from the running firmware to the ROM monitor.
    monitor.autoBaud();
    // A failed send returns 0 without the summary line.
    if (!monitor.send("\n")) return 0;
    sleep(200);
    if (d.verbose) termMessagef(out, "%d: dl", link.baud());
    if (!monitor.send("dl\n")) return 0;
    sleep(800);
    if (!monitor.send("samba\n")) return 0;
    sleep(800);
    // After the hand-over, the baud is checked again and set back to the row's rate when it
    // differs.
    if (!link.isNetwork() && link.baud() != row.baud) link.setBaud(row.baud);
    monitor.autoBaud();
    monitor.drain();  // banners and the prompt of the baud detection

    // Rounding up: 1000 bytes in 256-byte pages give 4 pages.
    const int totalPages = static_cast<int>((image.size() + pageSize - 1) / pageSize);
    std::vector<unsigned char> page(pageSize);
    long bytes = 0;
    int pages = 0;
    bool failed = false, byStop = false;

    // Flash mode: 0x45 cycles per microsecond, one wait state.
    if (!monitor.command("WFFFFFF60,00450100#")) {
        failed = true;
    } else {
        if (d.verbose) out.termMessage("samba init done");
        failed = !monitor.xmodemSend(applet.data(), applet.size(), kFlashAppletAddress);
    }
    if (!failed) {
        if (d.verbose) out.termMessage("samba preloader done");
        progress("init done");
    }
    for (int p = 0; p < totalPages && !failed; ++p) {
        // The last page, however short (even 1 to 3 bytes), goes out zero-padded.
        const std::size_t at = static_cast<std::size_t>(p) * pageSize;
        // The last page of a 1000-byte image gets 1000 - 768 = 232 bytes; the rest of the page
        // stays zero.
        const std::size_t n = std::min(pageSize, image.size() - at);
        std::fill(page.begin(), page.end(), 0);
        std::copy(image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at + n), page.begin());
        // The notify flag, the page index and the page data must all be in RAM before the applet
        // is run. The index is written as 8 lowercase hex digits, so page 1023 is "000003ff".
        if (!monitor.command(strFormat("W%08X,00000001#", static_cast<unsigned>(kFlashAppletNotify))) ||
            !monitor.command(
                strFormat("W%08X,%08x#", static_cast<unsigned>(kFlashAppletPageIndex), static_cast<unsigned>(p))) ||
            !monitor.xmodemSend(page.data(), page.size(), kFlashAppletPageData)) {
            failed = true;
            break;
        }
        const SambaMonitor::RunResult ran = monitor.run(kFlashAppletAddress);
        // Only a missing acknowledgement gets its own message naming the page. Both outcomes end
        // the loop.
        if (ran == SambaMonitor::RunResult::NoAcknowledgement) {
            out.termMessage(msgFormat(texts, "MsbNoAck", p));
            failed = true;
            break;
        }
        if (ran == SambaMonitor::RunResult::Failed) {
            failed = true;
            break;
        }
        ++pages;
        // bytes counts whole pages, so a 1000-byte image reports 1024.
        bytes += static_cast<long>(pageSize);
        progress(std::to_string(bytes));
        // A stop is only looked at after an acknowledged page, and only while pages remain. A stop
        // after the last page is ignored and the download completes.
        if (d.stopRequest && d.stopRequest->load() && pages < totalPages) {
            byStop = failed = true;
            break;
        }
    }
    // The summary line gives the bytes and pages acknowledged out of the total, for example "2/4".
    if (failed) {
        // The flash is partly written; the processor keeps booting the monitor.
        termMessagef(out, "%s: %ld(0x%lx) %s, %d/%d %s", msgText(texts, byStop ? "MdlStopped" : "MdlFailed").c_str(),
                     bytes, static_cast<unsigned long>(bytes), msgText(texts, "Mbytes").c_str(), pages, totalPages,
                     msgText(texts, "MPwritten").c_str());
        return 0;
    }

    // Boot from flash (general-purpose NVM bit 2), then reset processor, peripherals and reset line.
    if (!monitor.flashReady() || !monitor.command("WFFFFFF64,5A00020B#") || !monitor.flashReady()) {
        printText(out, texts, "MsbNoBoot");
        return 0;
    }
    // sendUnanswered is used because the processor resets and returns no prompt.
    if (!monitor.sendUnanswered("WFFFFFD00,A500000D#")) return 0;
    termMessagef(out, "%ld(0x%lx) %s, %d %s", bytes, static_cast<unsigned long>(bytes),
                 msgText(texts, "Mbytes").c_str(), pages, msgText(texts, "MPwritten").c_str());
    return 1;
}

int sambaDownloadFile(SambaDownload& d, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        printTextDetail(*d.out, *d.texts, "MerOp", path);
        return 0;
    }
    std::vector<unsigned char> image;
    // One byte more than the flash holds is enough to refuse an oversize image.
    const std::size_t limit = sambaMaxImageBytes() + 1;
    std::istreambuf_iterator<char> it(file), end;
    for (; it != end && image.size() < limit; ++it) image.push_back(static_cast<unsigned char>(*it));
    // Only a read error (badbit) is refused; reaching the end of the file is the normal way out of
    // the loop.
    if (file.bad()) {
        printTextDetail(*d.out, *d.texts, "MerOp", path);
        return 0;
    }
    return sambaDownloadImage(d, image);
}
