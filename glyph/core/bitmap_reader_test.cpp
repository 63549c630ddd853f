/*
 * Tests readBitmap on bitmaps that the fixture builds in memory and writes into a fresh temporary
 * folder for each test. A round-trip test reads 1, 4 and 24 bits per pixel, both row orders and
 * three header sizes, and compares each result with a grid listed bottom row first. A table of
 * broken files checks every error text, and checks that a failed read leaves the picture from an
 * earlier good read as it was. Further tests cover paths that cannot be opened, RGB565 packing and
 * palette lookup.
 */
#include "bitmap_reader.h"
#include "bmp_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace glyph {
namespace {

using testing::BmpParams;
using testing::makeBmp;
using testing::writeBinaryFile;

class BitmapReaderTest : public ::testing::Test {
protected:
    // Each test gets its own empty folder, and TearDown removes it with every file written into
    // it.
    void SetUp() override { dir_ = testing::makeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // With the default name, each call overwrites the same pic.bmp, while good.bmp stays separate.
    std::string file(const std::string& bytes, const std::string& name = "pic.bmp") {
        const std::string path = dir_ + "/" + name;
        writeBinaryFile(path, bytes);
        return path;
    }

    std::string dir_;
};

// The same 3 x 2 picture at every depth. At 1 and 4 bits the pixels are palette indexes, so entry
// 5 (0x123456) only appears in the 4-bit grid.
BmpParams sample(int bits) {
    // 3 x 2 picture, top row first.
    BmpParams bmpParams;
    bmpParams.bits = bits;
    bmpParams.width = 3;
    bmpParams.height = 2;
    bmpParams.palette[0] = 0x000000;
    bmpParams.palette[1] = 0xFFFFFF;
    bmpParams.palette[5] = 0x123456;
    if (bits == 1) bmpParams.pixels = {0, 1, 1, 1, 1, 0};
    else if (bits == 4)
        bmpParams.pixels = {5, 1, 0, 0, 5, 1};
    else
        bmpParams.pixels = {0xFF8040, 0x000000, 0xFFFFFF, 0x010203, 0x0000FF, 0xABCDEF};
    return bmpParams;
}

// Grid colours expected for sample(bits), bottom row first.
std::vector<std::uint32_t> expectedGrid(int bits) {
    // At 1 bit the top row 0,1,1 reads black, white, white and the bottom row 1,1,0 reads white,
    // white, black. Listed bottom row first, that gives white, white, black, black, white, white.
    if (bits == 1) return {0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF};
    if (bits == 4) return {0x000000, 0x123456, 0xFFFFFF, 0x123456, 0xFFFFFF, 0x000000};
    return {0x010203, 0x0000FF, 0xABCDEF, 0xFF8040, 0x000000, 0xFFFFFF};
}

TEST_F(BitmapReaderTest, ReadsEveryDepthBottomUpAndTopDownAndLongHeaders) {
    // All 18 combinations must give the same grid, so neither the sign of the height nor a 108 or
    // 124 byte header may change the pixels.
    for (int bits : {1, 4, 24})
        for (bool topDown : {false, true})
            for (std::uint32_t headerSize : {40u, 108u, 124u}) {
                SCOPED_TRACE("bits " + std::to_string(bits) + " topDown " + std::to_string(topDown) + " header " +
                             std::to_string(headerSize));
                BmpParams bmpParams = sample(bits);
                bmpParams.topDown = topDown;
                bmpParams.headerSize = headerSize;
                BitmapImage image;
                ASSERT_EQ(readBitmap(image, file(makeBmp(bmpParams))), "");
                EXPECT_EQ(image.width, 3);
                EXPECT_EQ(image.height, 2);
                EXPECT_EQ(image.bitsPerPixel, bits);
                EXPECT_EQ(image.pixels, expectedGrid(bits));
                if (bits == 4) {
                    EXPECT_EQ(image.palette[5], 0x123456u);
                }
            }
}

TEST_F(BitmapReaderTest, BrokenOrHostileFilesGiveAnErrorAndKeepThePreviousPicture) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;  // "<path>" is replaced by the file's path
    };
    // with changes one field of the good 24-bit sample. sized writes raw header width and height
    // values, so negative and out-of-range values reach the file.
    auto with = [](auto change) {
        BmpParams bmpParams = sample(24);
        change(bmpParams);
        return makeBmp(bmpParams);
    };
    auto sized = [&](std::int32_t w, std::int32_t h) {
        return with([&](BmpParams& s) {
            s.overrideSize = true;
            s.rawWidth = w;
            s.rawHeight = h;
        });
    };
    // Offset 14 is the info header's size field, right after the 14-byte file header; it is
    // overwritten little-endian while the real header stays as it is.
    auto headerSizeField = [](std::uint32_t size) {
        std::string bytes = makeBmp(sample(24));
        for (int i = 0; i < 4; ++i) bytes[14 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        return bytes;
    };
    std::string truncated = makeBmp(sample(24));
    truncated.resize(truncated.size() - 1);
    std::string notBitmap = makeBmp(sample(24));
    notBitmap[0] = 'X';

    // A 3000 x 2000 picture passes the size checks, but the file holds only two short rows, so the
    // failure comes from reading the data.
    const std::vector<Case> cases = {
        {"huge width", sized(0x7FFFFFFF, 2), "Error bitmap size 2147483647 x 2"},
        {"negative width", sized(-3, 2), "Error bitmap size -3 x 2"},
        {"zero height", sized(3, 0), "Error bitmap size 3 x 0"},
        {"lowest height", sized(3, INT32_MIN), "Error bitmap size 3 x -2147483648"},
        {"area too large", sized(20000, 20000), "Error bitmap size 20000 x 20000"},
        {"size larger than the data", sized(3000, 2000), "Error read data <path>"},
        {"run-length compressed", with([](BmpParams& s) { s.compression = 1; }), "Unsupported compression 1"},
        {"bit fields", with([](BmpParams& s) { s.compression = 3; }), "Unsupported compression 3"},
        {"8 bits", with([](BmpParams& s) { s.bits = 8; }), "Unsupported pix size 8"},
        {"core header", headerSizeField(12), "Error bitmap header size 12"},
        {"header past the end", headerSizeField(1000), "Error bitmap header size 1000"},
        {"header far too long", headerSizeField(0xFFFFFFF0u), "Error bitmap header size 4294967280"},
        {"truncated pixels", truncated, "Error read data <path>"},
        {"not a bitmap", notBitmap, "Error not a bitmap <path>"},
        {"too short", std::string("BM\0\0", 4), "Error read header <path>"},
    };

    BitmapImage image;
    ASSERT_EQ(readBitmap(image, file(makeBmp(sample(24)), "good.bmp")), "");
    const std::vector<std::uint32_t> kept = image.pixels;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = file(c.bytes);
        std::string expected = c.error;
        // The six-character marker becomes the path in angle brackets, for example "Error read
        // data <dir/pic.bmp>".
        if (auto at = expected.find("<path>"); at != std::string::npos) expected.replace(at, 6, "<" + path + ">");
        EXPECT_EQ(readBitmap(image, path), expected);
        // Width and pixels must still match the good read after every failed one.
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.pixels, kept);
    }
}

TEST_F(BitmapReaderTest, MissingFileOrDirectoryCannotBeOpened) {
    BitmapImage image;
    EXPECT_EQ(readBitmap(image, dir_ + "/none.bmp"), "Error open get <" + dir_ + "/none.bmp>");
    // A directory gives the same open error as a missing file; image stays empty because no read
    // succeeded.
    EXPECT_EQ(readBitmap(image, dir_), "Error open get <" + dir_ + ">");
    EXPECT_TRUE(image.empty());
}

TEST(BitmapColours, Rgb565AndPaletteIndex) {
    // 0x441f is 8 << 11 | 32 << 5 | 31, the top five bits of red, six of green and five of blue.
    EXPECT_EQ(toRgb565(0xFF8040), 0x441f);  // red 0x40, green 0x80, blue 0xFF
    EXPECT_EQ(toRgb565(0xFFFFFF), 0xffff);
    EXPECT_EQ(toRgb565(0x000000), 0x0000);

    BitmapImage image;
    image.palette.fill(0x111111);
    image.palette[3] = 0x00FF00;
    image.palette[9] = 0x00FF00;
    image.palette[15] = 0xABCDEF;
    EXPECT_EQ(paletteIndex(image, 0x00FF00), 3);  // first match wins
    EXPECT_EQ(paletteIndex(image, 0x111111), 0);
    EXPECT_EQ(paletteIndex(image, 0xABCDEF), 15);  // entry 15 is never searched
    // An unmatched colour also gives 15, so 15 doubles as the not-found result.
    EXPECT_EQ(paletteIndex(image, 0x222222), 15);
}

}  // namespace
}  // namespace glyph
