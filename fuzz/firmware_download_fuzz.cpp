// The firmware download against a board whose every byte comes from the fuzzer: after "dl" it may
// print a boot loader's banner, then each byte it answers (echoes, acknowledgements, junk) is the
// next byte of the input; writes may fail and the port may close. Nothing waits for real time:
// reads of an exhausted board report "nothing" at once and pauses are skipped.
// Whatever the board does, the download ends, gives the link back, restores the port's speed,
// and starts new firmware ("go") only after a whole image was sent.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "check_values.h"
#include "fuzz_support.h"
#include "transfer/boot_loader_table.h"
#include "transfer/firmware_download.h"
#include "transfer/firmware_image.h"
#include "transfer/test_images.h"

using namespace vorn::fuzz;

namespace {

class FuzzBoardLink : public TransferLink {
public:
    FuzzBoardLink(FuzzInput& board, std::string banner) : board_(board), banner_(std::move(banner)) {}

    int currentBaud = 9600;
    bool network = false;
    bool refuseTake = false;
    long writesBeforeFailure = -1;  // -1: writes never fail
    long readsBeforeClose = -1;     // -1: the port stays open
    bool taken = false;
    long countedBytes = 0;
    bool goSent = false;

    int write(const char* /*data*/, std::size_t length) override {
        if (!writeAllowed()) return 0;
        countedBytes += static_cast<long>(length);
        return 1;
    }
    int writeText(std::string_view text) override {
        if (!writeAllowed()) return 0;
        if (text == "dl\n" && !banner_.empty()) {
            for (char c : banner_ + "\r\n") queued_.push_back(static_cast<unsigned char>(c));
        }
        if (text == "go\n") goSent = true;
        return 1;
    }
    int readByte(int timeoutMs) override {
        FUZZ_CHECK(timeoutMs >= 0);
        if (!isOpen()) return -2;
        if (readsBeforeClose > 0) --readsBeforeClose;
        if (!queued_.empty()) {
            int c = queued_.front();
            queued_.pop_front();
            return c;
        }
        if (board_.empty()) return -1;
        return board_.byte();
    }
    void pushBack(unsigned char byte) override { queued_.push_front(byte); }
    int setBaud(int baud) override {
        FUZZ_CHECK(baud > 0);
        int previous = currentBaud;
        currentBaud = baud;
        return previous;
    }
    int baud() const override { return currentBaud; }
    bool isOpen() const override { return readsBeforeClose != 0; }
    bool isNetwork() const override { return network; }
    void sendCommand(std::string_view text) override { writeText(std::string(text) + "\n"); }
    bool takeLink() override {
        FUZZ_CHECK(!taken);
        if (refuseTake) return false;
        taken = true;
        return true;
    }
    void giveLink() override { taken = false; }

private:
    bool writeAllowed() {
        if (!isOpen()) return false;
        if (writesBeforeFailure == 0) return false;
        if (writesBeforeFailure > 0) --writesBeforeFailure;
        return true;
    }

    FuzzInput& board_;
    std::string banner_;
    std::deque<int> queued_;
};

class QuietOutput : public TermOutput {
public:
    void termPutChar(char) override {}
    void termFlush() override {}
    void termMessage(std::string_view line) override { FUZZ_CHECK(line.size() < 100000); }
    void logWrite(char, std::string_view) override {}
};

struct ImageFile {
    std::string path;
    const BootLoaderRow* row;  // the image's boot loader, nullptr for a script or an unknown image
};

// The images, written once per process: a sealed hex image per hex boot loader, a sealed binary
// image, an image no boot loader knows, and a short script.
const std::vector<ImageFile>& images() {
    static const std::vector<ImageFile> files = [] {
        std::vector<ImageFile> list;
        for (const BootLoaderRow& row : bootLoaderTable()) {
            if (row.checkValue == 0) continue;
            const std::size_t size = static_cast<std::size_t>(row.blockSize) * row.blockCount;
            const bool binary = row.checkValue > 0xFFFF;
            const std::string path = scratchPath(std::string("image_") + row.model + std::to_string(list.size()) +
                                                 (binary ? ".bin" : ".hex"));
            if (binary) writeWholeFile(path, asText(sealedBinaryImage(size, row.checkValue)));
            else
                writeWholeFile(path, writeIntelHex(sealedHexImage(size, static_cast<std::uint16_t>(row.checkValue))));
            list.push_back({path, &row});
        }
        const std::string unknown = scratchPath("unknown.hex");
        writeWholeFile(unknown, writeIntelHex(std::vector<unsigned char>(300, 0x5A)));
        list.push_back({unknown, nullptr});
        const std::string script = scratchPath("script.txt");
        writeWholeFile(script, "ec=1\nid=2\nname=fuzz\n");
        list.push_back({script, nullptr});
        return list;
    }();
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const auto& files = images();
    const ImageFile& image = files[in.byte() % files.size()];
    const std::uint8_t how = in.byte();
    const std::uint8_t limits = in.byte();
    const std::uint8_t stopAt = in.byte();

    // The banner after "dl": the image's own boot loader, another one, or none.
    std::string banner;
    const auto table = bootLoaderTable();
    switch (how & 3) {
    case 0:
        break;
    case 1:
        if (image.row) banner = std::string(image.row->banner);
        break;
    default:
        banner = std::string(table[(how >> 2) % table.size()].banner);
        break;
    }
    FuzzBoardLink link(in, banner);
    link.network = (how & 0x10) != 0;
    link.refuseTake = (how & 0x20) != 0 && (how & 0x40) != 0;
    if (limits & 1) link.writesBeforeFailure = (limits >> 1) % 64;
    if (limits & 0x80) link.readsBeforeClose = 1 + ((limits >> 1) & 0x3F) * 8;
    const int startBaud = link.currentBaud;

    QuietOutput out;
    Catalogue texts;
    DownloadMode mode;
    LocalBoardIdentity board;
    if (how & 0x80) {
        const char models[] = "2EFS";
        const char model = models[(how >> 2) & 3];
        board.set(model, std::string("VornLog ") + model + " v1404");
    }
    std::atomic<bool> stop{false};
    long progressCalls = 0;
    FirmwareDownload d;
    d.link = &link;
    d.out = &out;
    d.texts = &texts;
    d.mode = &mode;
    d.board = &board;
    d.stopRequest = &stop;
    d.verbose = (limits & 0x40) != 0;
    d.sleepMs = [](int ms) { FUZZ_CHECK(ms >= 0 && ms <= 10000); };
    d.progress = [&](const std::string&) {
        if (stopAt != 0 && ++progressCalls == stopAt) stop = true;
    };

    const int result = downloadImage(d, image.path);
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(!link.taken);
    FUZZ_CHECK(link.currentBaud == startBaud);
    if (image.row && result == 1) {
        const BootLoaderRow& row = *image.row;
        const long perBlock = row.checkValue > 0xFFFF ? row.blockSize + 1 : row.blockSize + 3;
        FUZZ_CHECK(link.countedBytes == perBlock * row.blockCount);
        FUZZ_CHECK(!stop.load());  // a stop during the download never ends in success
    }
    if (image.row && image.row->checkValue > 0xFFFF) FUZZ_CHECK(link.goSent == (result == 1));
    if (!image.row && image.path.ends_with(".hex")) FUZZ_CHECK(result == 0);
    return 0;
}
