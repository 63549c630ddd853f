/*
 * Tests the ELF loader on a small image built in memory. A well-formed image must index its
 * sections, stabs and symbols. Every truncated prefix and each hand-damaged header field must be
 * refused with a reason that contains an expected text, and a missing file must give the open
 * reason. Damage is done by writing little-endian words at offsets found from the section-header
 * table offset stored at byte 32, with 40 bytes per header.
 */
#include "elf_image.h"

#include "test_elf_builder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vorn::chipmake;
using vorn::chipmake::testing::TestElf;

namespace {

// The damage cases below rely on this image's header order, as their expected reasons show: header
// 1 is .text, 4 is .stab, 6 is .symtab and 8 is the section-name table.
std::string sample() {
    TestElf elf;
    elf.text = std::string(20, '\x11');
    elf.data = "\x01\x02";
    elf.addStab(0x64, 0, 0, 0, "a.c").addStab(0x44, 1, 3, 0, "");
    elf.addSymbol("main", 0, ".text").addSymbol("__bss_end", 0x800066, ".bss");
    return elf.build();
}

// Stores `v` lowest byte first; the caller keeps `at + 3` inside the string.
void put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads four bytes from the highest down, so bytes 10 20 30 40 give 0x40302010.
std::uint32_t get32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// Offset of the header of section `index`.
std::size_t header(const std::string& b, std::size_t index) { return get32(b, 32) + index * 40; }

}  // namespace

// The second stab was added with 3 in its description position, which stabAt(1) must report back.
TEST(ElfImage, IndexesSectionsAndSymbols) {
    ElfImage image;
    ASSERT_EQ(parseElfImage("x.elf", sample(), image), "");
    EXPECT_EQ(image.contents(image.text), std::string(20, '\x11'));
    EXPECT_EQ(image.contents(image.data), "\x01\x02");
    EXPECT_EQ(image.stabCount(), 2u);
    EXPECT_EQ(image.stabAt(1).description, 3);
    ASSERT_GE(image.findSymbol("__bss_end"), 0);
    EXPECT_EQ(image.symbols[static_cast<std::size_t>(image.findSymbol("__bss_end"))].value, 0x800066u);
    EXPECT_EQ(image.findSymbol("nothing"), -1);
}

// Every prefix, from the empty string up to one byte short of the whole file, must fail, so no
// field can be read past the end without being refused.
TEST(ElfImage, EveryTruncationIsRefusedWithAReason) {
    std::string whole = sample();
    for (std::size_t length = 0; length < whole.size(); ++length) {
        ElfImage image;
        std::string reason = parseElfImage("x.elf", whole.substr(0, length), image);
        EXPECT_FALSE(reason.empty()) << "length " << length;
    }
}

// Only a substring of the reason is matched, so the reason may carry more text. Header field +4 is
// the type, +16 the file offset and +20 the size; type 8 makes .stab a section without contents,
// and type 0 makes it count as missing.
TEST(ElfImage, HostileHeadersAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* reason;
    } cases[] = {
        {"magic", [](std::string& b) { b[1] = 'X'; }, "not an ELF32 little-endian file <x.elf>"},
        {"64-bit class", [](std::string& b) { b[4] = 2; }, "not an ELF32 little-endian file"},
        {"big endian", [](std::string& b) { b[5] = 2; }, "not an ELF32 little-endian file"},
        {"header table offset", [](std::string& b) { put32(b, 32, 0xFFFFFFF0u); }, "section headers outside the file"},
        {"header count",
         [](std::string& b) {
             // Bytes 48 and 49 hold the header count; 0x7FFF headers of 40 bytes run far past the
             // end of the file.
             b[48] = '\xff';
             b[49] = '\x7f';
         },
         "section headers outside the file"},
        {"no headers",
         [](std::string& b) {
             // With zero headers no section is found, and .text is the first one reported missing.
             b[48] = 0;
             b[49] = 0;
         },
         "missing section x.elf .text"},
        {"name table index", [](std::string& b) { b[50] = 60; }, "section-name index 60 out of range"},
        {"name offset", [](std::string& b) { put32(b, header(b, 1), 0x7FFFFFFF); },
         "section 1 name offset 2147483647 outside the section-name table"},
        {"name table outside", [](std::string& b) { put32(b, header(b, 8) + 16, 0xFFFFFF00u); },
         "section-name table outside the file"},
        {"text outside", [](std::string& b) { put32(b, header(b, 1) + 20, 0xFFFFFFFFu); },
         "section .text outside the file"},
        {"stab outside", [](std::string& b) { put32(b, header(b, 4) + 16, 0x7FFFFFFF); },
         "section .stab outside the file"},
        {"stab size", [](std::string& b) { put32(b, header(b, 4) + 20, 13); },
         "section .stab size 13 is not a multiple of 12"},
        {"symbol table size", [](std::string& b) { put32(b, header(b, 6) + 20, 17); },
         "section .symtab size 17 is not a multiple of 16"},
        {"stab without contents", [](std::string& b) { put32(b, header(b, 4) + 4, 8); },
         "section .stab has no contents"},
        {"missing stab", [](std::string& b) { put32(b, header(b, 4) + 4, 0); }, "missing section x.elf .stab"},
        {"symbol name",
         [](std::string& b) {
             // A size of 48 gives three 16-byte entries, so entry 1 is still read.
             put32(b, header(b, 6) + 20, 48);
             // The table's file offset comes from its header (+16), and +16 into the table is the
             // name field of entry 1.
             put32(b, get32(b, header(b, 6) + 16) + 16, 0x10000);
         },
         "symbol 1 name offset 65536 outside .strtab"},
    };
    // Each case damages a fresh copy, so one case's damage never reaches the next.
    for (const Case& c : cases) {
        std::string bytes = sample();
        c.damage(bytes);
        ElfImage image;
        std::string reason = parseElfImage("x.elf", bytes, image);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

// A file that cannot be opened gives "open" with the path in angle brackets, not a parse reason.
TEST(ElfImage, MissingFileGivesOpenReason) {
    ElfImage image;
    EXPECT_EQ(loadElfImage("/nonexistent/x.elf", image), "open </nonexistent/x.elf>");
}
