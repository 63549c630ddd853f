/*
 * Tests sealbin end to end through runSealbin on files in a fresh temporary folder, along with the
 * binary sealing arithmetic and the shared check values. Sealed hex output is read back by a
 * separate simple loader. The tests therefore check what the firmware download would see: the byte
 * count, the exclusive-or and the record layout.
 */
#include "seal_image.h"

#include "platform/atomic_file.h"
#include "whole_file.h"
#include "check_values.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vorn::sealbin;
namespace check = vorn::check;

namespace {

struct Folder {
    fs::path path;
    Folder() {
        // Named by process id so parallel runs don't share a folder, and emptied first in case one
        // is left over.
        path = fs::temp_directory_path() / ("vorn_seal_" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Any read error is ignored and gives an empty or partial string, which the expectations that
// follow then catch.
std::string readFile(const std::string& path) {
    std::string text, error;
    vorn::buildtools::readWholeFile(path, text, error);
    return text;
}

// ASSERT inside a helper only returns from the helper; the calling test goes on with the failure
// recorded.
void writeFile(const std::string& path, const std::string& text) { ASSERT_TRUE(writeFileAtomically(path, text).ok); }

std::uint32_t sumOf(const std::string& image) {
    return check::binaryImageChecksum(reinterpret_cast<const unsigned char*>(image.data()), image.size());
}

// Reads a sealed hex image the way the firmware download does: every data byte counted and
// stored at its 16-bit address.
struct LoadedHex {
    // One zero byte per 16-bit address; zero rather than 0xFF, so bytes that no record wrote can't
    // pass as filler.
    std::vector<unsigned char> memory = std::vector<unsigned char>(0x10000, 0);
    std::size_t bytes = 0;
    std::size_t lines = 0;
};

LoadedHex loadLikeTheDownload(const std::string& text) {
    LoadedHex h;
    // Same digit mapping as digitValue in seal_image.cpp, with no validation.
    auto value = [](char c) { return c < 58 ? c - 48 : (c & 15) + 9; };
    auto pair = [&](const std::string& l, std::size_t at) { return value(l[at]) * 16 + value(l[at + 1]); };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // Every line is taken as a record, with no check for ':', type or checksum and no '\r'
        // handling; sealed output has none of those.
        std::string line = text.substr(start, end - start);
        // A final line without '\n' ends the loop, and a text ending in '\n' adds no empty line.
        start = end == std::string::npos ? text.size() : end + 1;
        ++h.lines;
        int count = pair(line, 1);
        unsigned address = static_cast<unsigned>(pair(line, 3) * 256 + pair(line, 5));
        for (int i = 0; i < count; ++i) {
            // The address wraps at 16 bits, and bytes counts every data byte even if it overwrites
            // an earlier one.
            h.memory[(address + static_cast<unsigned>(i)) & 0xFFFF] =
                static_cast<unsigned char>(pair(line, 9 + 2 * static_cast<std::size_t>(i)));
            ++h.bytes;
        }
    }
    return h;
}

}  // namespace

TEST(SealBinary, LengthsAndSums) {
    const std::uint32_t value = check::kCheckModelS;
    struct Case {
        std::size_t length;
        bool alreadySealed;
        std::size_t sealedLength;
    } cases[] = {
        {0, false, 4096},     // empty: the correction word, then zeros to 4096
        {4092, false, 4096},  // exactly one word appended
        {4094, false, 8192},  // padded to 4096 first, then one more block
        {4096, false, 8192},  // whole block with the wrong sum
        {4096, true, 4096},   // already sealed: unchanged
    };
    for (const Case& c : cases) {
        std::string image(c.length, '\0');
        // The pattern i*7+3 makes neighbouring words differ, so a misplaced or dropped byte
        // changes the sum.
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 3);
        if (c.alreadySealed) {
            // For the sealed case, the last word is set to value minus the sum of the words before
            // it.
            std::uint32_t fix = value - sumOf(image.substr(0, c.length - 4));
            for (int k = 0; k < 4; ++k)
                image[c.length - 4 + static_cast<std::size_t>(k)] = static_cast<char>(fix >> (8 * k));
        }
        std::string original = image;
        bool changed = sealBinaryImage(image, value);
        EXPECT_EQ(changed, !c.alreadySealed) << c.length;
        EXPECT_EQ(image.size(), c.sealedLength) << c.length;
        EXPECT_EQ(sumOf(image), value) << c.length;
        // Sealing only appends, so the original bytes stay in place.
        EXPECT_EQ(image.substr(0, c.length), original.substr(0, c.length)) << c.length;
        if (c.length % 4 == 2) {
            // 4094 bytes need two zero bytes to reach a whole word before any correction word.
            EXPECT_EQ(image.substr(c.length, 2), std::string(2, '\0'));
        }
        EXPECT_EQ(check::modelForCheckValue(sumOf(image)), 'S');
    }
}

TEST(SealBinary, CommandLineSealsTheFileInPlace) {
    Folder f;
    // Upper-case .BIN also selects binary mode, which writes back to the same path.
    std::string path = f.file("fw.BIN");
    // 4092 bytes are 1023 whole words, so one correction word makes 4096 and no zero words follow.
    writeFile(path, std::string(4092, '\x01'));
    std::string console;
    EXPECT_EQ(runSealbin({"/x/sealbin", path, "D5A1C0DE"}, console), 0);
    EXPECT_EQ(console, "");
    std::string sealed = readFile(path);
    EXPECT_EQ(sealed.size(), 4096u);
    EXPECT_EQ(sumOf(sealed), 0xD5A1C0DEu);
    // The console was still empty, so after this call it holds only the open error.
    EXPECT_EQ(runSealbin({"sealbin", f.file("missing.bin"), "1"}, console), 1);
    EXPECT_EQ(console, "Error open " + f.file("missing.bin") + "\n");
}

TEST(SealHex, HolesAreFilledAndTheLastWordCarriesTheStamp) {
    Folder f;
    // Two records with a hole between them, a record of another type, and junk lines.
    writeFile(f.file("in.hex"), "junk line\r\n"
                                ":0400000001020304F2\r\n"
                                ":020000021000EC\r\n"
                                ":02001000AABB89\r\n"
                                ":00000001FF\r\n");
    std::string console;
    // 3E00 words are 31744 bytes, the model E size, written as 992 records of 32 bytes.
    ASSERT_EQ(runSealbin({"sealbin", f.file("in.hex"), f.file("out.hex"), "3E00", "ABCD"}, console), 0) << console;
    std::string text = readFile(f.file("out.hex"));
    LoadedHex h = loadLikeTheDownload(text);
    EXPECT_EQ(h.lines, 992u);
    EXPECT_EQ(h.bytes, check::hexImageBytesOf('E'));
    EXPECT_EQ(check::hexImageChecksum(h.memory.data(), h.bytes), 0xABCD);
    EXPECT_EQ(check::modelForCheckValue(check::hexImageChecksum(h.memory.data(), h.bytes)), 'E');
    // The first record holds bytes 0 to 3 from the first data record, 0xFF for 4 to 15, AA BB at
    // 0x10 and 0xFF up to 0x1F: 74 characters with the newline.
    std::string ff(2, 'f');
    std::string first = ":2000000001020304";
    for (int i = 0; i < 12; ++i) first += ff;
    first += "aabb";
    for (int i = 0; i < 14; ++i) first += ff;
    EXPECT_EQ(text.substr(0, 74), first + "\n");
    // The last record starts at 0x7BE0, which is 31744 - 32.
    EXPECT_EQ(text.substr(text.size() - 74, 9), ":207be000");
    // Everything after the second record up to the stamp word is filler.
    for (std::size_t i = 0x12; i < h.bytes - 2; ++i) ASSERT_EQ(h.memory[i], 0xFF) << i;
}

TEST(SealHex, PartialLastLineIsAShortRecord) {
    Folder f;
    // A single data byte 0x42 at address 0; the rest of the 34 bytes is 0xFF filler plus the
    // stamp.
    writeFile(f.file("in.hex"), ":0100000042BD\n");
    std::string console;
    ASSERT_EQ(runSealbin({"sealbin", f.file("in.hex"), f.file("out.hex"), "0x11", "5A2C"}, console), 0);
    std::string text = readFile(f.file("out.hex"));
    // One full 74-character line, plus ":02002000", four digits and '\n', which make 14
    // characters.
    ASSERT_EQ(text.size(), 74u + 14u);
    EXPECT_EQ(text.substr(74, 9), ":02002000");
    LoadedHex h = loadLikeTheDownload(text);
    EXPECT_EQ(h.bytes, 34u);
    EXPECT_EQ(check::hexImageChecksum(h.memory.data(), h.bytes), 0x5A2C);
}

TEST(SealHex, BadInputIsRefused) {
    Folder f;
    writeFile(f.file("short.hex"), ":0400000001020304F2\n:10001000AABB\n");
    // No extension means hex mode.
    writeFile(f.file("noext"), ":0400000001020304F2\n");
    const std::string hexUsage = "sealbin <file in> <file out> <memsize hex words> <crc hex>\r\n";
    const std::string binUsage = "sealbin <file.bin> <crc hex>\r\n";
    // fw.bin with one or with three extra arguments gets the binary usage line. Sizes 0 and 8001
    // and the value "AB-CD" are refused. noext with no/such/dir.hex fails creating the output, and
    // 8000 words is the largest accepted size.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string console;
    } cases[] = {
        {{"/usr/bin/sealbin"}, 1, hexUsage},
        {{"c:\\tools\\sealbin", "a", "b", "c"}, 1, hexUsage},
        {{"sealbin", "fw.bin"}, 1, binUsage},
        {{"sealbin", "fw.bin", "1", "2", "3"}, 1, binUsage},
        {{"sealbin", "fw.bin", "xyz"}, 1, binUsage},
        {{"sealbin", "in", "out", "0", "ABCD"}, 1, hexUsage},
        {{"sealbin", "in", "out", "8001", "ABCD"}, 1, hexUsage},
        {{"sealbin", "in", "out", "3e00", "AB-CD"}, 1, hexUsage},
        {{"sealbin", f.file("short.hex"), f.file("o.hex"), "3E00", "ABCD"},
         1,
         "Error record longer than its line, line 2 in " + f.file("short.hex") + "\n"},
        {{"sealbin", f.file("none.hex"), f.file("o.hex"), "3E00", "ABCD"},
         1,
         "Error open " + f.file("none.hex") + "\n"},
        {{"sealbin", f.file("noext"), f.file("no/such/dir.hex"), "10", "1"},
         1,
         "Error open " + f.file("no/such/dir.hex") + "\n"},
        {{"sealbin", f.file("noext"), f.file("ok.hex"), "8000", "1"}, 0, ""},
    };
    for (const Case& c : cases) {
        std::string console;
        EXPECT_EQ(runSealbin(c.args, console), c.status) << c.args.back();
        std::string expected = c.console;
        // Usage lines start with the 7 characters "sealbin", replaced by the program name cut from
        // argv[0] at its last '/' or '\'. With neither separator, find_last_of gives npos and npos
        // + 1 is 0, so the whole string is used.
        if (expected == hexUsage || expected == binUsage) {
            std::string name = c.args[0].substr(c.args[0].find_last_of("/\\") + 1);
            expected.replace(0, 7, name);
        }
        EXPECT_EQ(console, expected) << c.args.back();
    }
    // o.hex was never created, since both runs naming it failed before writing.
    EXPECT_FALSE(fs::exists(f.file("o.hex")));
    LoadedHex full = loadLikeTheDownload(readFile(f.file("ok.hex")));
    // 0x8000 words fill the whole 16-bit address range of 65536 bytes.
    EXPECT_EQ(full.bytes, 0x10000u);
    EXPECT_EQ(check::hexImageChecksum(full.memory.data(), full.bytes), 1);
}

TEST(CheckValues, ModelsAndValuesAgree) {
    EXPECT_EQ(check::modelForCheckValue(check::kCheckModel2), '2');
    EXPECT_EQ(check::modelForCheckValue(check::kCheckModelF), 'F');
    EXPECT_EQ(check::modelForCheckValue(0x1234), check::kUnknownModel);
    EXPECT_EQ(check::checkValueOf('e'), check::kCheckModelE);
    // 0x3F00 words are 32256 bytes and 0x7C00 words are 63488; model S is binary and has no size.
    EXPECT_EQ(check::hexImageBytesOf('2'), 32256u);
    EXPECT_EQ(check::hexImageBytesOf('F'), 63488u);
    EXPECT_EQ(check::hexImageBytesOf('S'), 0u);
    EXPECT_GT(check::kCheckModelS, 0xFFFFu);
    // The fifth byte is not part of a whole word, so neither checksum counts it; the binary sum
    // covers only the one whole 32-bit word.
    const unsigned char words[] = {0x01, 0x02, 0x03, 0x04, 0xFF};
    EXPECT_EQ(check::hexImageChecksum(words, 5), 0x0201 ^ 0x0403);
    EXPECT_EQ(check::binaryImageChecksum(words, 5), 0x04030201u);
}
