// Reading firmware images: Intel-hex records of any length, wrapping addresses, the checksum kept
// inside the image buffer, and the boot-loader rows found by checksum and banner.
#include "transfer/firmware_image.h"

#include <gtest/gtest.h>

#include <sstream>

#include "check_values.h"
#include "transfer/banner_recognition.h"
#include "transfer/boot_loader_table.h"

namespace {

HexImage read(const std::string& text) {
    HexImage image;
    std::istringstream in(text);
    readHexImage(in, image);
    return image;
}

TEST(FirmwareImage, IntelHexRecordsAreReadWholeWhateverTheirLength) {
    std::vector<unsigned char> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    for (int recordSize : {16, 32, 255}) {
        SCOPED_TRACE(recordSize);
        HexImage image = read(writeIntelHex(bytes, recordSize));
        EXPECT_EQ(image.byteCount, 1000);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.buffer.begin()));
        EXPECT_EQ(image.buffer[1000], 0xFF);
    }
}

TEST(FirmwareImage, RecordsThatAreNotDataOrAreShortAreHandledSafely) {
    // Lower-case digits, an extended-address record (ignored), an end record, a comment line,
    // and a record that claims more bytes than it holds.
    HexImage image = read("junk\n"
                          ":020000040001F9\n"
                          ":0400100001ab02cdXX\r\n"
                          ":10002000AABB\n"
                          ":00000001FF\n");
    EXPECT_EQ(image.buffer[0x10], 0x01);
    EXPECT_EQ(image.buffer[0x11], 0xAB);
    EXPECT_EQ(image.buffer[0x12], 0x02);
    EXPECT_EQ(image.buffer[0x13], 0xCD);
    EXPECT_EQ(image.buffer[0x20], 0xAA);
    EXPECT_EQ(image.buffer[0x21], 0xBB);
    EXPECT_EQ(image.byteCount, 6);
}

TEST(FirmwareImage, ChecksumNeverReadsBeyondTheBuffer) {
    // Addresses wrap at 64 KiB; records written twice count twice, so the byte count can exceed
    // the buffer. The checksum covers at most the buffer.
    std::string text;
    std::vector<unsigned char> block(255, 0x11);
    std::string records = writeIntelHex(block, 255);
    records.resize(records.find(":00000001FF"));
    for (int i = 0; i < 300; ++i) text += records;  // 76,500 bytes at address 0
    text += ":04FFFE00A1A2A3A4C5\n";                // wraps to 0x0000
    HexImage image = read(text);
    EXPECT_EQ(image.byteCount, 300 * 255 + 4);
    EXPECT_EQ(image.buffer[0xFFFE], 0xA1);
    EXPECT_EQ(image.buffer[0xFFFF], 0xA2);
    EXPECT_EQ(image.buffer[0x0000], 0xA3);
    EXPECT_EQ(hexImageChecksumOf(image), vorn::check::hexImageChecksum(image.buffer.data(), 65536));
}

TEST(FirmwareImage, TableRowsByChecksumAndBanner) {
    using namespace vorn::check;
    EXPECT_EQ(bootRowForCheck(kCheckModelE).banner, "Download");
    EXPECT_EQ(bootRowForCheck(kCheckModelF).model, 'F');
    EXPECT_EQ(bootRowForCheck(kCheckModelS).blockSize, 256);
    EXPECT_EQ(bootRowForCheck(0x1234).model, '?');
    EXPECT_EQ(&bootRowForCheck(0), &bootLoaderEndRow());
    ASSERT_NE(bootRowForBanner("Download E"), nullptr);
    EXPECT_EQ(bootRowForBanner("Download E")->baud, 115200);
    EXPECT_EQ(bootRowForBanner("download e"), nullptr);
    EXPECT_EQ(bootRowForBanner("Download sam256"), nullptr);
}

TEST(BannerRecognition, ABannerArmsAndFourOtherLinesDisarm) {
    DownloadMode mode;
    LocalBoardIdentity board;
    EXPECT_NE(recogniseBanner(mode, board, "Download F", "VornLog"), nullptr);
    EXPECT_EQ(board.modelLetter(), 'F');
    EXPECT_EQ(board.targetText(), "VornLog F download");
    for (int i = 0; i < 3; ++i) recogniseBanner(mode, board, "noise", "VornLog");
    EXPECT_NE(mode.record.load(), nullptr);
    recogniseBanner(mode, board, "noise", "VornLog");
    EXPECT_EQ(mode.record.load(), nullptr);
    EXPECT_EQ(cutAtLineEnd(std::string("Download\r\nx", 11)), "Download");
}

}  // namespace
