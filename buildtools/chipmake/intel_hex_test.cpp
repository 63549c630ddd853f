/*
 * Checks the exact hex text: records of sixteen, data following text, address records at 64 KiB
 * windows, and the linear form above 1 MiB.
 */
#include "intel_hex.h"

#include <gtest/gtest.h>

using namespace vorn::chipmake;

TEST(IntelHex, TextThenDataInRecordsOfSixteen) {
    std::string text;
    for (int i = 0; i < 20; ++i) text.push_back(static_cast<char>(i));
    // 20 text bytes make one record of 16 and one of 4, then the data starts at offset 0x14.
    EXPECT_EQ(intelHexImage(text, "\xAA\xBB"), ":10000000000102030405060708090A0B0C0D0E0F78\n"
                                               ":0400100010111213A6\n"
                                               ":02001400AABB85\n"
                                               ":00000001FF\n");
    // An empty image is only the end-of-file record.
    EXPECT_EQ(intelHexImage("", ""), ":00000001FF\n");
}

TEST(IntelHex, ImagesAbove64KiBGetSegmentRecordsAndRecordsStopAtTheBoundary) {
    std::string text(0x10008, '\x5A');
    // 0x10008 text bytes end with a full record at 0xFFF0, then segment 0x1000 and 8 bytes at
    // offset 0; the data follows at offset 8 in the same window.
    std::string hex = intelHexImage(text, std::string(3, '\x01'));
    EXPECT_NE(hex.find(":10FFF0005A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A61\n:020000021000EC\n:080000005A5A5A5A5A5A5A5A28\n"
                       ":03000800010101F2\n:00000001FF\n"),
              std::string::npos);
    // A part that starts just below the boundary is split there.
    HexWriter w;
    // The preset base suppresses a record for 0x10000, so 8 bytes fill up to 0x1FFFF before
    // segment 0x2000 starts.
    w.address = 0x1FFF8;
    w.segmentBase = 0x10000;
    appendHexData(w, std::string(16, '\x00'));
    EXPECT_EQ(w.out, ":08FFF800000000000000000001\n:020000022000DC\n:080000000000000000000000F8\n");
    // Beyond 1 MiB the linear form is used.
    HexWriter far;
    // Address 0x100000 takes the linear record carrying 0x0010.
    far.address = 0x100000;
    appendHexData(far, "\x01");
    EXPECT_EQ(far.out, ":020000040010EA\n:0100000001FE\n");
}
