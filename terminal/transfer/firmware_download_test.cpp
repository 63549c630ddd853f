// Firmware download against an in-memory boot loader: image recognition, the two block protocols,
// baud switching and restoring, and that a failed download never looks like a good one.
#include "transfer/firmware_download.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <algorithm>
#include <cctype>
#include <random>

#include "check_values.h"
#include "transfer/boot_loader_table.h"
#include "transfer/fake_transfer_link.h"
#include "transfer/firmware_image.h"
#include "transfer/test_images.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn::check;

// Each test gets its own temp folder (named by pid, gtest seed and test name), a fake link playing
// a boot loader, and a FirmwareDownload wired to both. The sleep hook only records durations, so
// waits cost no time and can be counted.
class FirmwareDownloadTest : public ::testing::Test {
protected:
    fs::path dir;
    FakeTransferLink link;
    MessageRecorder out;
    Catalogue texts;
    DownloadMode mode;
    LocalBoardIdentity board;
    std::atomic<bool> stop{false};
    FirmwareDownload d;
    std::vector<int> sleeps;

    void SetUp() override {
        dir = fs::temp_directory_path() / (std::to_string(::getpid()) + "_fwdl_" +
                                           std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes anything left by an earlier run with the same name before creating the folder.
        fs::remove_all(dir);
        fs::create_directories(dir);
        d.link = &link;
        d.out = &out;
        d.texts = &texts;
        d.mode = &mode;
        d.board = &board;
        d.stopRequest = &stop;
        d.sleepMs = [this](int ms) { sleeps.push_back(ms); };
        link.useLoader = true;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Creates parent folders as well, so names such as "fw.v2/APP_E.HEX" work.
    std::string writeFile(const std::string& name, const std::string& content) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    // The target text is built from the model letter; model 0 with empty text stands for a board
    // not yet known.
    void boardIs(char model) { board.set(model, std::string("VornLog ") + model + " v1404"); }
    void loaderOf(const char* banner, bool binary, int blockSize) {
        link.loader.banner = banner;
        link.loader.binaryBlocks = binary;
        link.loader.blockSize = blockSize;
    }
};

// Runs the hex path once per banner. Each banner selects its own block baud, and the baud returns
// to 9600 afterwards.
TEST_F(FirmwareDownloadTest, HexImageReachesFlashAtTheLoadersBaudAndTheBaudReturns) {
    struct Case {
        const char* banner;
        int baud;
    } cases[] = {{"Download E", 115200}, {"Download", 9600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banner);
        // The link is reset for each case but sleeps is not, so the final pause count covers both
        // runs: 9 + 9 = 18.
        link = FakeTransferLink{};
        link.useLoader = true;
        out.lines.clear();
        boardIs('E');
        loaderOf(c.banner, false, 128);
        link.loader.echo = true;  // the echo of "dl" is just one more line before the banner
        // 31744 bytes in 128-byte blocks make 248 blocks, the count checked below.
        auto image = sealedHexImage(31744, kCheckModelE);
        std::string path = writeFile("app_e.hex", writeIntelHex(image));

        EXPECT_EQ(downloadImage(d, path), 1) << out.all();
        EXPECT_TRUE(std::equal(image.begin(), image.end(), link.flash.begin()));
        EXPECT_EQ(link.blocksDone, 248);
        for (int b : link.baudPerBlock) ASSERT_EQ(b, c.baud);
        EXPECT_EQ(link.currentBaud, 9600);
        EXPECT_EQ(link.writesWhileNotTaken, 0);
        EXPECT_FALSE(link.linkTaken);
        EXPECT_TRUE(out.has("31744(0x7c00) bytes, 248 pages written")) << out.all();
        EXPECT_TRUE(out.has("31744 [0x7c00] bytes crc= 0xABCD")) << out.all();
        // Banner recognition rewrote the board's target text.
        EXPECT_EQ(board.targetText(), std::string("VornLog E download"));
    }
    // Without the verbose option nine pause points wait 100 ms, besides the 500 ms before blocks.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 100), 18);
}

// Three rejections: a wrong board before "dl", a wrong size before "dl", and another board's
// banner after "dl".
TEST_F(FirmwareDownloadTest, ImageForAnotherBoardOrOfTheWrongSizeSendsNothing) {
    boardIs('E');
    loaderOf("Download E", false, 128);
    std::string fImage = writeFile("app_f.hex", writeIntelHex(sealedHexImage(63488, kCheckModelF)));
    EXPECT_EQ(downloadImage(d, fImage), 0);
    EXPECT_TRUE(out.has("Error: File is not for this board: VornLog E v1404")) << out.all();
    EXPECT_TRUE(link.written.empty());

    // One byte short of the area: "Error CRC" with the checksum, before anything is sent.
    auto shortImage = sealedHexImage(31744, kCheckModelE);
    // 31743 bytes no longer equal block size × block count, so hexPath stops at its size check.
    shortImage.pop_back();
    std::uint16_t sum = hexImageChecksum(shortImage.data(), shortImage.size());
    std::string shortPath = writeFile("short.hex", writeIntelHex(shortImage));
    EXPECT_EQ(downloadImage(d, shortPath), 0);
    char expected[32];
    std::snprintf(expected, sizeof expected, "Error CRC %04x", sum);
    EXPECT_TRUE(out.has(expected)) << out.all();
    EXPECT_TRUE(link.written.empty());

    // A banner of another board after "dl" stops before any block.
    board.set(0, "");
    // With model 0 the first board check passes. The F banner then sets the identity, so the
    // second check fails after only "dl", before any baud change.
    loaderOf("Download F", false, 256);
    std::string eImage = writeFile("app_e.hex", writeIntelHex(sealedHexImage(31744, kCheckModelE)));
    EXPECT_EQ(downloadImage(d, eImage), 0);
    EXPECT_TRUE(out.has("Error: File is not for this board: VornLog F download")) << out.all();
    EXPECT_EQ(link.written, "dl\n");
    EXPECT_EQ(link.currentBaud, 9600);
}

TEST_F(FirmwareDownloadTest, NoBannerMeansNotInDownloadMode) {
    // An empty banner never sets the mode record, so chooseRow prints the download-mode error and
    // the link is released.
    loaderOf("", false, 128);
    std::string path = writeFile("app_e.hex", writeIntelHex(sealedHexImage(31744, kCheckModelE)));
    EXPECT_EQ(downloadImage(d, path), 0);
    EXPECT_TRUE(out.has("Error: Board not in download mode")) << out.all();
    EXPECT_EQ(link.written, "dl\n");
    EXPECT_FALSE(link.linkTaken);
}

// 20000 bytes make 79 blocks of 256. With acknowledgements stopping after ten, the eleventh read
// times out with -1.
TEST_F(FirmwareDownloadTest, BinaryImageFailureSendsNoGoAndNoSummary) {
    boardIs('S');
    loaderOf("Download S7", true, 256);
    link.loader.ackStopAfter = 10;
    std::string path = writeFile(
        "app_s.bin", std::string(reinterpret_cast<const char*>(sealedBinaryImage(20000, kCheckModelS).data()), 20000));
    EXPECT_EQ(downloadImage(d, path), 0);
    EXPECT_EQ(link.blocksDone, 10);
    EXPECT_TRUE(out.has("Error no reply (4/-1)")) << out.all();
    EXPECT_TRUE(out.has("Download failed")) << out.all();
    for (const std::string& l : out.lines)  // no normal summary ("<n>(0x..) bytes, <k> pages written")
        EXPECT_FALSE(!l.empty() && std::isdigit(static_cast<unsigned char>(l[0])) &&
                     l.find("pages written") != std::string::npos)
            << l;
    // No "go" reached the loader, and none appears in the raw written bytes.
    EXPECT_EQ(link.goReceived, "");
    EXPECT_EQ(link.written.find("go\n"), std::string::npos);
    EXPECT_EQ(link.currentBaud, 9600);
    EXPECT_FALSE(link.linkTaken);
}

// 1000 bytes make 4 frames of 256: 1024 bytes are reported, and the 24 padding bytes reach flash
// as 0xFF.
TEST_F(FirmwareDownloadTest, BinaryImageSuccessPadsTheLastBlockAndSendsGo) {
    boardIs('S');
    link.currentBaud = 115200;
    loaderOf("Download S7", true, 256);
    auto image = sealedBinaryImage(1000, kCheckModelS);
    std::string path = writeFile("app_s.bin", std::string(image.begin(), image.end()));
    EXPECT_EQ(downloadImage(d, path), 1) << out.all();
    EXPECT_EQ(link.blocksDone, 4);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), link.flash.begin()));
    EXPECT_EQ(link.flash[1000], 0xFF);
    EXPECT_EQ(link.goReceived, "go\n");
    EXPECT_TRUE(out.has("1024(0x400) bytes, 4 pages written")) << out.all();
}

TEST_F(FirmwareDownloadTest, StopRequestEndsTheTransferAsStopped) {
    boardIs('E');
    loaderOf("Download E", false, 128);
    std::string path = writeFile("app_e.hex", writeIntelHex(sealedHexImage(31744, kCheckModelE)));
    // Progress reads "1280" after the tenth 128-byte block. The stop is then seen right after that
    // write, before its acknowledgement, and the baud is still restored.
    d.progress = [this](const std::string& text) {
        if (text == "1280") stop = true;
    };
    EXPECT_EQ(downloadImage(d, path), 0);
    EXPECT_TRUE(out.has("Download stopped")) << out.all();
    EXPECT_LT(link.blocksDone, 248);
    EXPECT_EQ(link.currentBaud, 9600);
}

TEST_F(FirmwareDownloadTest, ExtensionComesFromTheFileNameInAnyCase) {
    // A dotted folder and a capital extension: still an Intel-hex image.
    boardIs('E');
    loaderOf("Download E", false, 128);
    std::string path = writeFile("fw.v2/APP_E.HEX", writeIntelHex(sealedHexImage(31744, kCheckModelE)));
    EXPECT_EQ(downloadImage(d, path), 1) << out.all();

    // The extension is taken only from the last path part, with either separator, and is
    // lower-cased; a dot in a folder name gives no extension.
    EXPECT_EQ(imageExtension("/a/fw.v2/image"), "");
    EXPECT_EQ(imageExtension("/a/b/image.BinB"), "binb");
    EXPECT_EQ(imageExtension("C:\\x.y\\app"), "");
}

TEST_F(FirmwareDownloadTest, ScriptLinesWaitForOk) {
    link.useLoader = false;
    std::string path = writeFile("setup.txt", "rn=1\r\nbd=2\n");
    // The fed "OK" and "ok" acknowledge the two lines, the first through case folding. The first
    // line's "\r" is not sent.
    link.feed("OK\nok\n");
    EXPECT_EQ(downloadImage(d, path), 1) << out.all();
    EXPECT_EQ(link.written, "rn=1\nbd=2\n");
    EXPECT_TRUE(out.has("ok"));

    out.lines.clear();
    link.written.clear();
    // Nothing more is fed, so every acknowledgement read fails and the tenth retry ends the
    // script.
    EXPECT_EQ(downloadImage(d, path), 0);
    EXPECT_TRUE(out.has("Error no reply (5/0)")) << out.all();
    EXPECT_TRUE(out.has("10 retries")) << out.all();
}

TEST_F(FirmwareDownloadTest, MissingFileReportsErrorOpen) {
    // A file that cannot be opened fails before any path runs.
    EXPECT_EQ(downloadImage(d, (dir / "none.hex").string()), 0);
    EXPECT_TRUE(out.has("Error open ")) << out.all();
}

}  // namespace

#include "transfer/recent_images.h"

namespace {

// Noting a path already in the list returns false and keeps the order. Selecting fails while the
// list is empty, and 706 picks the older of the two.
TEST(RecentImages, NewestFirstAndTheSameImageTwiceChangesNothing) {
    RecentImages recent;
    EXPECT_FALSE(recentImagesSelect(recent, 705));
    EXPECT_TRUE(recentImagesNote(recent, "/fw/a.hex"));
    EXPECT_TRUE(recentImagesNote(recent, "/fw/b.bin"));
    EXPECT_FALSE(recentImagesNote(recent, "/fw/a.hex"));
    EXPECT_FALSE(recentImagesNote(recent, "/fw/b.bin"));
    auto [newest, older] = recentImagesPair(recent);
    EXPECT_EQ(newest.path, "/fw/b.bin");
    EXPECT_EQ(newest.title, "b.bin");
    EXPECT_EQ(older.path, "/fw/a.hex");
    EXPECT_TRUE(recentImagesSelect(recent, 706));
    EXPECT_EQ(recentImagesSelected(recent).path, "/fw/a.hex");
    // A new note pushes the previous newest entry into second place.
    EXPECT_TRUE(recentImagesNote(recent, "/fw/c.hex"));
    EXPECT_EQ(recentImagesPair(recent).second.path, "/fw/b.bin");
}

}  // namespace
