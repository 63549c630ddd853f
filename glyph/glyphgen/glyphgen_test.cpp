/*
 * Tests the glyphgen program as a separate process. Each test writes bitmaps into a temporary
 * folder, runs the program there with stdout and stderr sent to files, and compares the result
 * with what renderSource gives for the same picture, or with literal grfw text. Other tests give
 * the assembler output to avra or to avr-as and compare the assembled bytes with the bytes the C
 * output describes, and compile the C output with gcc and avr-gcc. A missing assembler tool skips
 * its test, while a missing compiler counts as a failure.
 */
#include "bitmap_reader.h"
#include "bmp_fixture.h"
#include "glyphgen_run.h"
#include "process_fixture.h"
#include "source_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace glyph {
namespace {

using testing::BmpParams;

// Exit status and the full contents of both redirected streams.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Each test gets a fresh folder, removed with everything in it afterwards. Pictures, outputs and
// tool files all live there.
class GlyphgenTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing::makeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void picture(const std::string& name, const BmpParams& bmpParams) {
        testing::writeBinaryFile(dir_ + "/" + name + ".bmp", testing::makeBmp(bmpParams));
    }

    // Runs glyphgen in the test folder; stdoutPath may name a device such as /dev/full.
    RunResult run(std::vector<std::string> args, const std::string& stdoutPath = "") {
        // The program path is inserted as argv[0], so args holds only what glyphgen parses.
        args.insert(args.begin(), GLYPHGEN_PATH);
        const std::string out = stdoutPath.empty() ? dir_ + "/stdout.txt" : stdoutPath;
        const int status = testing::runProcess(args, dir_, out, dir_ + "/stderr.txt");
        // Output sent to a device is not read back, so out is then empty.
        return {status, stdoutPath.empty() ? testing::readBinaryFile(out) : "",
                testing::readBinaryFile(dir_ + "/stderr.txt")};
    }

    // What the conversion core writes for one picture of the folder.
    std::string source(const std::string& name, int mode) {
        GlyphState state;
        state.mode = mode;
        EXPECT_EQ(readBitmap(state.image, dir_ + "/" + name + ".bmp"), "");
        std::string text;
        EXPECT_EQ(renderSource(state, name, text), "");
        return text;
    }

    std::string dir_;
};

// Same layout as the core font test: three strokes for '!' and '"', thirteen glyphs '#'..'/' 2
// wide, ten digits 3 wide, then ':' and ';'. A larger extraRight widens the written rows: 9 gives
// 14 bytes a row where 0 gives 12.
BmpParams fontPicture(int extraRight) {
    std::vector<int> widths = {1, 1, 1};
    widths.insert(widths.end(), 13, 2);
    widths.insert(widths.end(), 10, 3);
    widths.insert(widths.end(), {2, 2});
    BmpParams bmpParams = testing::fontStrip(widths, 8, 3, extraRight);
    bmpParams.pixels[5] = 1;  // a notch in the '!' to tell rows apart
    return bmpParams;
}

// Leaves bits at BmpParams' default. Callers set bits = 1 or 4 themselves where they need it.
BmpParams colourPicture(int width, int height, std::vector<std::uint32_t> pixels) {
    BmpParams bmpParams;
    bmpParams.width = width;
    bmpParams.height = height;
    bmpParams.pixels = std::move(pixels);
    return bmpParams;
}

TEST_F(GlyphgenTest, NoArgumentsWritesNothing) {
    const RunResult r = run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

// font1's "A=" prefix supplies 'A', while font2 has none and gets '?'. The bytes-per-row column is
// right-aligned to three places, hence " 12" and " 14".
TEST_F(GlyphgenTest, FontsGetFirstCharactersAndAFontTable) {
    picture("font1", fontPicture(0));
    picture("font2", fontPicture(9));
    const RunResult r = run({"-f", "A=font1", "font2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, source("font1", kModeFont) + source("font2", kModeFont) +
                         "struct font fonts[]= {\n"
                         "{ 'A', 8,  12, font1, font1xpos },\n"
                         "{ '?', 8,  14, font2, font2xpos },\n"
                         "{ 0, 0, 0, 0, 0 }\n"
                         "};\n");
}

TEST_F(GlyphgenTest, PlainAndColourSourcesHaveNoFontTable) {
    picture("pic", colourPicture(1, 1, {0xFF8040}));
    RunResult r = run({"-c", "pic"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, source("pic", kModeColour));
    EXPECT_NE(r.out.find("0x441f"), std::string::npos);
    r = run({"pic"});
    EXPECT_EQ(r.out, source("pic", kModeHorz));
}

// With two pictures, a's data starts at 0x18018. In a's record that address is split into the
// words 0x8018 and 0x0001, each low byte first, giving "18800100"; then width 2 and height 2 give
// "0200" each. b starts 2 x 2 = 4 words later at 0x1801c. The end record sits at 0x18010, and b's
// nine words spill onto a second line at 0x18024.
TEST_F(GlyphgenTest, CommandListWritesRecordsEndRecordAndPixels) {
    // a: 2 x 2, top row 0xFF8040 and white, bottom row black and red. b: 9 x 1 green.
    picture("a", colourPicture(2, 2, {0xFF8040, 0xFFFFFF, 0x000000, 0x0000FF}));
    picture("b", colourPicture(9, 1, std::vector<std::uint32_t>(9, 0x00FF00)));
    const std::string zeros = "0000000000000000";
    const std::string records = "grfw 18000=1880010002000200" + zeros + "\n";
    const std::string recordB = "grfw 18008=1c80010009000100" + zeros + "\n";
    const std::string tail = "grfw 18010=" + zeros + zeros +
                             "\n"
                             "grfw 18018=1f44ffff000000f8\n"
                             "grfw 1801c=e007e007e007e007e007e007e007e007\n"
                             "grfw 18024=e007\n";

    RunResult r = run({"-cl", "a", "b"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, records + recordB + tail);

    // The verbose comment gives the data address in plain hex ("18018") and the width and height
    // in decimal, unlike the byte-swapped record.
    r = run({"-v", "-cl", "a", "b"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "# 18018 2 2\n" + records + "# 1801c 9 1\n" + recordB + tail);
}

TEST_F(GlyphgenTest, BrokenPicturesGiveOneErrorLineAndStatus1) {
    // overrideSize writes rawWidth, rawHeight and compression into the header in place of the real
    // picture's values.
    auto hostile = [](std::int32_t w, std::int32_t h, std::uint32_t compression) {
        BmpParams bmpParams = colourPicture(2, 2, {0, 0, 0, 0});
        bmpParams.overrideSize = true;
        bmpParams.rawWidth = w;
        bmpParams.rawHeight = h;
        bmpParams.compression = compression;
        return bmpParams;
    };
    picture("huge", hostile(0x40000000, 0x40000000, 0));
    picture("negative", hostile(-2, 2, 0));
    picture("packed", hostile(2, 2, 2));
    picture("good", colourPicture(1, 1, {0}));

    const struct {
        std::vector<std::string> args;
        std::string err;
        std::string out;
    } cases[] = {
        {{"huge"}, "Error bitmap size 1073741824 x 1073741824\n", ""},
        {{"-c", "negative"}, "Error bitmap size -2 x 2\n", ""},
        {{"-cl", "packed"}, "Unsupported compression 2\n", ""},
        {{"-cl", "good", "huge"},
         "Error bitmap size 1073741824 x 1073741824\n",
         "grfw 18000=1880010001000100" + std::string(16, '0') + "\n"},
        {{"missing"}, "Error open get <missing.bmp>\n", ""},
        {{"-f"}, "Error open get <-f.bmp>\n", ""},
        {{"-f", "good"}, "Error font has 1 glyphs, 17 needed\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
    }
}

// /dev/full makes the output fail on both the source path and the command-list path. Each must end
// with exactly one "Error write" line and status 1.
TEST_F(GlyphgenTest, WriteErrorOnTheOutputGivesStatus1) {
    picture("pic", colourPicture(1, 1, {0}));
    for (const char* opt : {"-c", "-cl"}) {
        const RunResult r = run({opt, "pic"}, "/dev/full");
        EXPECT_EQ(r.status, 1) << opt;
        EXPECT_EQ(r.err, "Error write\n") << opt;
    }
}

// A font strip packed with single blank columns and no margin: the digits'
// padding needs more columns than it has, and the font is written wider.
TEST_F(GlyphgenTest, PackedFontStripConvertsIntoAWiderPicture) {
    std::vector<int> widths = {1, 1, 1};
    widths.insert(widths.end(), 13, 1);
    widths.push_back(4);  // '0': the other digits get cells 4 wide
    widths.insert(widths.end(), 9, 1);
    widths.insert(widths.end(), {1, 1});
    picture("packed", testing::fontStrip(widths, 8, 0));
    ASSERT_NE(source("packed", kModeHorz).find("packedInfo[]={ 58, 8, 1 }"), std::string::npos);

    const RunResult r = run({"-f", "packed"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // 89 columns: 12 bytes a row where the strip has 8.
    EXPECT_EQ(r.out, source("packed", kModeFont) + "struct font fonts[]= {\n"
                                                   "{ '?', 8,  12, packed, packedxpos },\n"
                                                   "{ 0, 0, 0, 0, 0 }\n"
                                                   "};\n");
    // "packed[]={\n\t" is 12 characters, so data + 12 is the first value of the first row.
    const std::size_t data = r.out.find("packed[]={\n\t");
    ASSERT_NE(data, std::string::npos);
    const std::string firstRow = r.out.substr(data + 12, r.out.find('\n', data + 12) - data - 12);
    // The C rows end every value with a comma, so 12 commas are 12 bytes: (89 + 7) / 8.
    EXPECT_EQ(std::count(firstRow.begin(), firstRow.end(), ','), 12) << firstRow;
    // The digit cells, ':', ';' and the end of the last cell.
    EXPECT_NE(r.out.find("\t35,40,45,50,55,60,65,70, 75,80,85,87,89,\n};\n"), std::string::npos) << r.out;
}

TEST(GlyphgenChar, QuotesAndBackslashesAreEscaped) {
    EXPECT_EQ(cCharLiteral('A'), "A");
    EXPECT_EQ(cCharLiteral('\''), "\\'");
    EXPECT_EQ(cCharLiteral('\\'), "\\\\");
    EXPECT_EQ(cCharLiteral('\x01'), "\\001");
    EXPECT_EQ(cCharLiteral('\xE9'), "\\351");
}

// The data of a C array "<name>[]={" or "<name>[N]={" in glyphgen's C
// output as the bytes the AVR holds: one a value, or two (low first) for
// 16-bit element types.
std::vector<std::uint8_t> cArrayBytes(const std::string& c, const std::string& name) {
    std::vector<std::uint8_t> bytes;
    std::size_t at = c.find(" " + name + "[");
    if (at == std::string::npos) return bytes;
    const std::size_t typeStart = c.rfind('\n', at) + 1;
    const bool words = c.substr(typeStart, at - typeStart) != "const unsigned char";
    at = c.find("={", at) + 2;
    const std::size_t end = c.find("};", at);
    const char* p = c.c_str() + at;
    while (p < c.c_str() + end) {
        char* next = nullptr;
        // Base 0 reads both decimal and "0x" values. Any character that starts no number, such as
        // a comma, tab or newline, is stepped over one at a time.
        const long value = std::strtol(p, &next, 0);
        if (next == p) {
            ++p;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        if (words) bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
        p = next;
    }
    return bytes;
}

// The bytes of the data records of an Intel-hex file, from address 0.
std::vector<std::uint8_t> hexFileBytes(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(hex);
    for (std::string line; std::getline(in, line);) {
        // Only data records (type "00") count. End and other records are skipped, and the 16-bit
        // address field is used as it stands.
        if (line.size() < 11 || line[0] != ':' || line.substr(7, 2) != "00") continue;
        const std::size_t count = std::stoul(line.substr(1, 2), nullptr, 16);
        const std::size_t address = std::stoul(line.substr(3, 4), nullptr, 16);
        // Grows the buffer to the record's end, so bytes between records read as zero.
        if (bytes.size() < address + count) bytes.resize(address + count);
        for (std::size_t i = 0; i < count; ++i)
            bytes[address + i] = static_cast<std::uint8_t>(std::stoul(line.substr(9 + 2 * i, 2), nullptr, 16));
    }
    return bytes;
}

struct AsmCase {
    std::string name;
    std::string option;  // glyphgen's mode option, or empty
    bool font;
};

// Pictures whose assembler output has bytes, odd rows of bytes, 4-bit and
// RGB565 words, and a font with its xpos table.
std::vector<AsmCase> assemblerPictures(const std::function<void(const std::string&, const BmpParams&)>& picture) {
    std::vector<std::uint32_t> monoPixels;
    for (int i = 0; i < 60; ++i) monoPixels.push_back(static_cast<std::uint32_t>((i * 7) % 3 % 2));
    BmpParams mono = colourPicture(20, 3, monoPixels);  // 3 bytes a row
    mono.bits = 1;
    picture("mono", mono);
    BmpParams four = colourPicture(7, 3, {});
    four.bits = 4;
    for (int i = 0; i < 21; ++i) four.pixels.push_back(static_cast<std::uint32_t>(i % 16));
    for (int i = 0; i < 16; ++i) four.palette[i] = 0x111111u * static_cast<std::uint32_t>(i);
    picture("four", four);
    picture("rgb", colourPicture(3, 2, {0xFF8040, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0xFFFFFF}));
    picture("font", fontPicture(0));
    return {{"mono", "", false}, {"four", "-c", false}, {"rgb", "-c", false}, {"font", "-f", true}};
}

// The bytes glyphgen's C output describes for a case: the picture, then the
// xpos table of a font (2-byte ints on the AVR); wordPadded pads the picture
// to whole words, as ".db" does with its last odd line.
std::vector<std::uint8_t> expectedBytes(const std::string& c, const AsmCase& k, bool wordPadded) {
    std::vector<std::uint8_t> bytes = cArrayBytes(c, k.name);
    // A picture with an odd number of bytes gets one zero byte. This matches the zero ".db" adds
    // to its last odd line and comes before the xpos words.
    if (wordPadded && bytes.size() % 2) bytes.push_back(0);
    if (k.font) {
        const std::vector<std::uint8_t> xpos = cArrayBytes(c, k.name + "xpos");
        bytes.insert(bytes.end(), xpos.begin(), xpos.end());
    }
    return bytes;
}

// The mode option, then the language, then the name. The name must be last, because parseOptions
// never treats the last argument as an option.
std::vector<std::string> withOption(const AsmCase& k, const std::string& language) {
    std::vector<std::string> args;
    if (!k.option.empty()) args.push_back(k.option);
    if (!language.empty()) args.push_back(language);
    args.push_back(k.name);
    return args;
}

// "-asm" writes what glyphwin's Assembler language writes; avra assembles it
// into exactly the bytes of the C output (a 16-bit value in ".db" would be
// cut to its low byte, an odd ".db" line padded with a zero byte).
TEST_F(GlyphgenTest, AsmOutputIsAcceptedByAvraWithTheBytesOfTheCOutput) {
    const std::string avra = "/usr/bin/avra";
    // A missing avra skips this test rather than failing it.
    if (::access(avra.c_str(), X_OK) != 0) GTEST_SKIP() << avra << " is not installed";
    for (const AsmCase& k : assemblerPictures([this](const std::string&n, const BmpParams&p) { picture(n, p); })) {
        SCOPED_TRACE(k.name);
        const RunResult c = run(withOption(k, ""));
        const RunResult a = run(withOption(k, "-asm"));
        ASSERT_EQ(c.status, 0) << c.err;
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(a.out.find("struct font"), std::string::npos);  // the fonts[] table is C only
        testing::writeBinaryFile(dir_ + "/" + k.name + ".asm", a.out);
        const int status = testing::runProcess({avra, k.name + ".asm"}, dir_, dir_ + "/avra.out", dir_ + "/avra.err");
        const std::string messages =
            testing::readBinaryFile(dir_ + "/avra.out") + testing::readBinaryFile(dir_ + "/avra.err");
        ASSERT_EQ(status, 0) << messages << a.out;
        // Besides a zero exit status, avra's messages must not mention an error or a value out of
        // range, such as a 16-bit value placed in ".db".
        EXPECT_EQ(messages.find("Error"), std::string::npos) << messages;
        EXPECT_EQ(messages.find("out of range"), std::string::npos) << messages;
        const std::vector<std::uint8_t> expected = expectedBytes(c.out, k, true);
        // More than four bytes shows that cArrayBytes found the arrays, so the test is not
        // comparing two near-empty vectors.
        ASSERT_GT(expected.size(), 4u);
        // avra writes <name>.hex beside the source it assembled.
        EXPECT_EQ(hexFileBytes(testing::readBinaryFile(dir_ + "/" + k.name + ".hex")), expected) << a.out;
    }
}

// "-gas" writes GNU syntax: avr-as assembles it into the bytes of the C
// output, in program memory under global labels the C side can link to.
TEST_F(GlyphgenTest, GasOutputIsAcceptedByAvrAsWithTheBytesOfTheCOutput) {
    const std::vector<std::string> tools = {"/usr/bin/avr-as", "/usr/bin/avr-objcopy", "/usr/bin/avr-nm"};
    for (const std::string& tool : tools) {
        // All three tools are needed for each case, so a single missing tool skips the whole test.
        if (::access(tool.c_str(), X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
    }
    for (const AsmCase& k : assemblerPictures([this](const std::string&n, const BmpParams&p) { picture(n, p); })) {
        SCOPED_TRACE(k.name);
        const RunResult c = run(withOption(k, ""));
        const RunResult g = run(withOption(k, "-gas"));
        ASSERT_EQ(c.status, 0) << c.err;
        ASSERT_EQ(g.status, 0) << g.err;
        testing::writeBinaryFile(dir_ + "/" + k.name + ".s", g.out);
        const std::string object = k.name + ".o", binary = k.name + ".bin";
        // avr-as turns warnings into failures. objcopy extracts only .progmem.data as raw bytes,
        // and nm's listing is left in tool.out by the last step.
        const std::vector<std::vector<std::string>> steps = {
            {tools[0], "-mmcu=avr5", "--fatal-warnings", k.name + ".s", "-o", object},
            {tools[1], "-O", "binary", "-j", ".progmem.data", object, binary},
            {tools[2], object},
        };
        for (const auto& step : steps) {
            const int status = testing::runProcess(step, dir_, dir_ + "/tool.out", dir_ + "/tool.err");
            ASSERT_EQ(status, 0) << step[0] << ": " << testing::readBinaryFile(dir_ + "/tool.err") << g.out;
        }
        const std::string bin = testing::readBinaryFile(dir_ + "/" + binary);
        // No padding is expected here, because ".byte" lines are never padded.
        EXPECT_EQ(std::vector<std::uint8_t>(bin.begin(), bin.end()), expectedBytes(c.out, k, false)) << g.out;
        const std::string symbols = testing::readBinaryFile(dir_ + "/tool.out");
        // The picture's label must sit at offset 0 of the section as a global read-only-data
        // symbol, shown by nm's upper-case R.
        EXPECT_NE(symbols.find("00000000 R " + k.name + "\n"), std::string::npos) << symbols;
        if (k.font) {
            EXPECT_NE(symbols.find(" R " + k.name + "xpos\n"), std::string::npos) << symbols;
        }
    }
}

TEST_F(GlyphgenTest, HelpAloneWritesTheUsage) {
    const RunResult r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kGlyphgenUsage);
    EXPECT_NE(r.out.find("-gas"), std::string::npos);
}

// The generated source of fonts (with characters that need escaping) and of a
// 4-bit colour picture compiles for the PC and for the AVR boards.
TEST_F(GlyphgenTest, GeneratedSourceCompilesWithGccAndAvrGcc) {
    // These fonts get the first characters ' and \, whose fonts[] entries need escaping. The
    // larger extraRight of slash gives 13 bytes a row.
    picture("quote", fontPicture(0));
    picture("slash", fontPicture(4));
    BmpParams four;
    four.bits = 4;
    four.width = 7;
    four.height = 3;
    for (int i = 0; i < 21; ++i) four.pixels.push_back(static_cast<std::uint32_t>(i % 16));
    for (int i = 0; i < 16; ++i) four.palette[i] = 0x111111u * static_cast<std::uint32_t>(i);
    picture("four", four);

    RunResult r = run({"-f", "'=quote", "\\=slash"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("{ '\\'', 8,  12, quote, quotexpos },\n"), std::string::npos);
    EXPECT_NE(r.out.find("{ '\\\\', 8,  13, slash, slashxpos },\n"), std::string::npos);
    testing::writeBinaryFile(dir_ + "/fonts.c", r.out);
    r = run({"-c", "four"});
    ASSERT_EQ(r.status, 0) << r.err;
    testing::writeBinaryFile(dir_ + "/four.c", r.out);
    // all.c supplies a struct font whose five fields fit each fonts[] row, and it reads fonts,
    // fourInfo and four, so each generated declaration must fit the way it is used.
    testing::writeBinaryFile(dir_ + "/all.c",
                             "struct font { char first; unsigned char height; unsigned char bytesPerRow;\n"
                             "              const unsigned char *bits; const int *xpos; };\n"
                             "#include \"fonts.c\"\n#include \"four.c\"\n"
                             "int firstOfSecond(void) { return fonts[1].first + fourInfo[3] + four[0]; }\n");

    const std::vector<std::vector<std::string>> compilers = {
        {"/usr/bin/gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-c", "all.c", "-o", "all.o"},
        {"/usr/bin/avr-gcc", "-mmcu=atmega128", "-Os", "-Wall", "-Werror", "-c", "all.c", "-o", "all-avr.o"},
    };
    for (const auto& cc : compilers) {
        // A missing compiler is reported as a failure here, unlike the assembler tests, which
        // skip.
        if (::access(cc[0].c_str(), X_OK) != 0) {
            ADD_FAILURE() << cc[0] << " is not installed";
            continue;
        }
        const int status = testing::runProcess(cc, dir_, dir_ + "/cc.out", dir_ + "/cc.err");
        EXPECT_EQ(status, 0) << cc[0] << ": " << testing::readBinaryFile(dir_ + "/cc.err");
    }
}

}  // namespace
}  // namespace glyph
