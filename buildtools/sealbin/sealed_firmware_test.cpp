// A make file that calls chipmake and sealbin builds a sealed model E image from C sources,
// and the firmware download's checksum recognises it.
#include "platform/atomic_file.h"
#include "whole_file.h"
#include "check_values.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using vorn::buildtools::runProgram;
namespace check = vorn::check;

namespace {

// The error text is ignored, so the tests below judge the file only by what ends up in its
// contents.
std::string readFile(const fs::path& path) {
    std::string text, error;
    vorn::buildtools::readWholeFile(path.string(), text, error);
    return text;
}

// The download's reading of an Intel-hex image: data bytes of type-00 records at 16-bit
// addresses, and their count.
struct Image {
    // The memory covers the whole 16-bit address space and starts zero-filled, so any address that
    // no record writes reads 0.
    std::vector<unsigned char> memory = std::vector<unsigned char>(0x10000, 0);
    std::size_t bytes = 0;
    // lines counts every newline-separated piece, including the ones skipped as non-records; a
    // final newline does not add an empty piece, because the loop stops once start reaches the
    // size.
    std::size_t lines = 0;
};

Image load(const std::string& text) {
    Image image;
    // Turns one hex digit into its value: characters below ':' (58) are digits and lose '0' (48),
    // and letters keep their low four bits plus 9, so 'A' (0x41) gives 1+9=10 and 'f' (0x66) gives
    // 6+9=15.
    auto value = [](char c) { return c < 58 ? c - 48 : (c & 15) + 9; };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++image.lines;
        // A line needs at least 9 characters to hold the colon, count, address and type; shorter
        // lines and lines without a leading ':' are counted but read no data.
        if (line.size() < 9 || line[0] != ':') continue;
        auto pair = [&](std::size_t at) { return value(line[at]) * 16 + value(line[at + 1]); };
        int count = pair(1);
        // The address is big-endian across characters 3 to 6, so "3E00" gives 0x3E*256 = 0x3E00.
        unsigned address = static_cast<unsigned>(pair(3) * 256 + pair(5));
        // Only type 00 data records are read; end and extended-address records are passed over, so
        // every address stays 16-bit.
        if (pair(7) != 0) continue;
        // Each data byte is counted even when it overwrites an earlier one, and its address wraps
        // at 0xFFFF.
        for (int i = 0; i < count; ++i, ++image.bytes)
            image.memory[(address + static_cast<unsigned>(i)) & 0xFFFF] =
                static_cast<unsigned char>(pair(9 + 2 * static_cast<std::size_t>(i)));
    }
    return image;
}

}  // namespace

TEST(SealedFirmware, MakeFileBuildsAnImageTheDownloadAccepts) {
    // The folder name carries the process id so that runs at the same time do not share files, and
    // remove_all clears anything left by an earlier run that stopped at a failed assertion.
    fs::path dir = fs::temp_directory_path() / ("vorn_sealed_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(writeFileAtomically((dir / "main.c").string(),
                                    "#include <avr/io.h>\nvolatile unsigned char ticks = 3;\n"
                                    "int main(void) { DDRB = 0xFF; for (;;) PORTB = ticks++; }\n")
                    .ok);
    // make builds main.c into main.o, then app.hex, and finally app_e.hex, which sealbin stamps
    // with memsize 3E00 and check value ABCD.
    ASSERT_TRUE(writeFileAtomically((dir / "Makefile").string(), "all: app_e.hex\n"
                                                                 "app_e.hex: app.hex\n"
                                                                 "\t$(SEALBIN) app.hex app_e.hex 3E00 ABCD\n"
                                                                 "app.hex: main.o\n"
                                                                 "\t$(CHIPMAKE) -mmcu=atmega32 -o app main.o\n"
                                                                 "main.o: main.c\n"
                                                                 "\t$(CHIPMAKE) -c -g -Os main.c\n")
                    .ok);
    // The tool paths come from the CHIPMAKE_PATH and SEALBIN_PATH macros, and on failure make's
    // output is shown with the status.
    auto run = runProgram(
        {"/usr/bin/make", "-s", std::string("CHIPMAKE=") + CHIPMAKE_PATH, std::string("SEALBIN=") + SEALBIN_PATH},
        dir.string());
    ASSERT_EQ(run.status, 0) << run.output;

    Image plain = load(readFile(dir / "app.hex"));
    Image sealed = load(readFile(dir / "app_e.hex"));
    ASSERT_GT(plain.bytes, 100u);
    EXPECT_EQ(sealed.lines, 992u);
    EXPECT_EQ(sealed.bytes, check::hexImageBytesOf('E'));
    // The checksum runs over every byte the loader counted and must equal the check value that the
    // Makefile passed to sealbin.
    std::uint16_t sum = check::hexImageChecksum(sealed.memory.data(), sealed.bytes);
    EXPECT_EQ(sum, 0xABCD);
    EXPECT_EQ(check::modelForCheckValue(sum), 'E');
    // The program is kept and everything after it up to the stamp is 0xFF.
    for (std::size_t i = 0; i < plain.bytes; ++i) ASSERT_EQ(sealed.memory[i], plain.memory[i]) << i;
    // Using plain.bytes as the end address holds only when the plain image's records run from
    // address 0 without gaps; the last two bytes hold the stamp and are left out.
    for (std::size_t i = plain.bytes; i < sealed.bytes - 2; ++i) ASSERT_EQ(sealed.memory[i], 0xFF) << i;
    fs::remove_all(dir);
}
