/*
 * Tests writeDebugFile end to end. Each test builds a small ELF image with TestElf, adding stabs
 * and symbols, then parses it with parseElfImage. It then checks the debug text and, for verbose
 * runs, the warnings collected in the console text. Most checks look for single records, split at
 * the symbol-table marker so a test can tell the stab-described part from the list of undescribed
 * symbols. The last tests feed oversized, unterminated and randomly damaged input and expect
 * warnings or a parse failure rather than a crash.
 */
#include "debug_file.h"

#include "elf_image.h"
#include "test_elf_builder.h"

#include <gtest/gtest.h>

using namespace vorn::chipmake;
using vorn::chipmake::testing::TestElf;

namespace {

// Stab type bytes passed to addStab; the unhandled-type warning test writes 0x84 directly instead.
constexpr std::uint8_t kSourceFile = 0x64, kFunction = 0x24, kLine = 0x44, kGlobal = 0x20, kStatic = 0x28,
                       kTypeDef = 0x80, kRegister = 0x40, kBeginInclude = 0x82, kExcludedInclude = 0xC2;

// Results of one run: dbg is the debug file text, console the verbose warnings, and fatal the
// parse error, empty when the image parsed.
struct Written {
    std::string dbg;
    std::string console;
    std::string fatal;
};

// No flush callback is passed, so the whole text collects in dbg; when parsing fails, dbg and
// console stay empty and only fatal is set.
Written debugFileOf(const TestElf& elf, bool verbose = false) {
    Written w;
    ElfImage image;
    w.fatal = parseElfImage("x.elf", elf.build(), image);
    if (w.fatal.empty()) writeDebugFile(image, verbose, w.dbg, w.console);
    return w;
}

// When the marker is missing, find returns npos and substr keeps the whole text.
std::string beforeMarker(const std::string& dbg) { return dbg.substr(0, dbg.find("\\gXXXX SYMBTAB")); }
// The marker and everything after it, or an empty string when there is no marker.
std::string afterMarker(const std::string& dbg) {
    std::size_t at = dbg.find("\\gXXXX SYMBTAB");
    return at == std::string::npos ? std::string() : dbg.substr(at);
}

}  // namespace

// The address comes from the symbol at 0x820062 and is expected as 0062, its low four hex digits;
// since the stab described it, the name must not appear again after the marker.
TEST(DebugFile, GlobalTakesItsAddressFromTheSymbolTableAndIsNotRepeatedAfterTheMarker) {
    TestElf elf;
    elf.addStab(kSourceFile, 0, 0, 0, "a.c")
        .addStab(kTypeDef, 0, 0, 0, "int:t(0,1)=r(0,1);-32768;32767;")
        .addStab(kGlobal, 0, 0, 0, "counter:G(0,1)")
        .addSymbol("counter", 0x820062, ".data");
    Written w = debugFileOf(elf);
    ASSERT_EQ(w.fatal, "");
    EXPECT_NE(beforeMarker(w.dbg).find("def counter 0062 s16\n"), std::string::npos) << w.dbg;
    EXPECT_EQ(afterMarker(w.dbg).find("counter"), std::string::npos) << w.dbg;
}

// Each case maps type definitions and a descriptor to the expected type text. A 0 to 255 range
// gives u8, a pointer x16, and an array with bounds 0 to 9 of u8 gives u8*10. The same kind of
// array placed in .text gets a k prefix. An upper bound of -1 gives u64, -0 to 4294967295 gives
// u32, and repeated signs as in --+-5 still give a signed type.
TEST(DebugFile, TypeTextsOfGlobals) {
    struct Case {
        const char* definitions;  // type-definition stabs separated by '|'
        const char* descriptor;
        const char* section;
        const char* expected;
    } cases[] = {
        {"int:t(0,1)=r(0,1);-32768;32767;", "G(0,1)", ".bss", "s16"},
        {"unsigned int:t(0,4)=r(0,4);0;0177777;", "G(0,4)", ".bss", "u16"},
        {"unsigned char:t(0,13)=@s8;r(0,13);0;255;", "G(0,13)", ".bss", "u8"},
        {"signed char:t(0,12)=@s8;r(0,12);-128;127;", "G(0,12)", ".bss", "s8"},
        {"float:t(0,14)=r(0,1);4;0;", "G(0,14)", ".bss", "f32"},
        {"char:t(0,2)=r(0,2);0;127;", "G(0,9)=*(0,2)", ".bss", "x16"},
        {"unsigned char:t(0,13)=r(0,13);0;255;", "G(0,52)=ar(0,53)=r(0,53);0;65535;;0;9;(0,13)", ".bss", "u8*10"},
        {"char:t(0,2)=r(0,2);0;127;", "G(0,54)=ar(0,52);0;2;(0,2)", ".text", "ku8*3"},
        {"int:t(0,1)=r(0,1);-32768;32767;|pt:T(0,50)=s7x:(0,1),0,16;name:(0,53)=*(0,1),16,16;;", "G(0,50)", ".data",
         "x7"},
        {"long:t(0,3)=@s32;r(0,3);020000000000;017777777777;", "V(0,3)", ".data", "s32"},
        // Bounds beyond 64 bits saturate; "-1" as an upper bound stands for all ones.
        {"__int128:t(0,6)=@s128;r(0,6);02000000000000000000000000000000000000000000;"
         "0177777777777777777777777777777777777777777777777;",
         "G(0,6)", ".bss", "s64"},
        {"huge:t(0,6)=r(0,6);-99999999999999999999999999;99999999999999999999999999;", "G(0,6)", ".bss", "s64"},
        {"long long unsigned int:t(0,9)=r(0,9);0;-1;", "G(0,9)", ".bss", "u64"},
        {"long long int:t(0,8)=r(0,8);-0;4294967295;", "G(0,8)", ".bss", "u32"},
        {"signs:t(0,8)=r(0,8);--+-5;7;", "G(0,8)", ".bss", "s8"},
    };
    for (const Case& c : cases) {
        TestElf elf;
        elf.addStab(kSourceFile, 0, 0, 0, "a.c");
        std::string defs = c.definitions;
        // Splits on '|' into one type-definition stab each; the <= bound adds an empty stab after
        // a trailing '|', and a case without bars gives one stab.
        for (std::size_t start = 0; start <= defs.size();) {
            std::size_t bar = defs.find('|', start);
            if (bar == std::string::npos) bar = defs.size();
            elf.addStab(kTypeDef, 0, 0, 0, defs.substr(start, bar - start));
            start = bar + 1;
        }
        // The section comes from the case, which is how the .text case gets its k prefix; address
        // 0x800070 is expected as 0070.
        elf.addStab(kGlobal, 0, 0, 0, std::string("v:") + c.descriptor).addSymbol("v", 0x800070, c.section);
        Written w = debugFileOf(elf);
        EXPECT_NE(w.dbg.find(std::string("def v 0070 ") + c.expected + "\n"), std::string::npos)
            << c.definitions << " / " << c.descriptor << "\n"
            << w.dbg;
    }
}

// No symbol is added: the address 0x800123 comes from the stab's own value and is written as 0123.
TEST(DebugFile, StaticVariableTakesTheEntryValue) {
    TestElf elf;
    elf.addStab(kSourceFile, 0, 0, 0, "a.c")
        .addStab(kTypeDef, 0, 0, 0, "int:t(0,1)=r(0,1);-32768;32767;")
        .addStab(kStatic, 0, 0, 0x800123, "ticks:V(0,1)");
    EXPECT_NE(debugFileOf(elf).dbg.find("def ticks 0123 s16\n"), std::string::npos);
}

// Type pairs are resolved per compilation unit, so a's and b's (0,50) give x7 and x5. b's excluded
// include carries the same value 777 as a's header, so its (1,2) is uint8_t and buf is u8*10. In
// c, file 1 is another header, so (1,2) is unknown, stray gets no def record and the warning shows
// the pair as 1002.
TEST(DebugFile, TypeNumbersBelongToTheirCompilationUnit) {
    TestElf elf;
    // Unit a: its own struct (0,50), and a header included as file 1.
    elf.addStab(kSourceFile, 0, 0, 0, "a.c")
        .addStab(kTypeDef, 0, 0, 0, "int:t(0,1)=r(0,1);-32768;32767;")
        .addStab(kBeginInclude, 0, 0, 777, "/inc/stdint.h")
        .addStab(kTypeDef, 0, 0, 0, "uint8_t:t(1,2)=r(1,2);0;255;")
        .addStab(kTypeDef, 0, 0, 0, "pt:T(0,50)=s7x:(0,1),0,16;;")
        .addStab(kGlobal, 0, 0, 0, "origin:G(0,50)")
        .addStab(kSourceFile, 0, 0, 0, "")
        // Unit b: another struct (0,50); the linker excluded its copy of the header.
        .addStab(kSourceFile, 0, 0, 0, "b.c")
        .addStab(kExcludedInclude, 0, 0, 777, "/inc/stdint.h")
        .addStab(kTypeDef, 0, 0, 0, "char:t(0,2)=r(0,2);0;127;")
        .addStab(kTypeDef, 0, 0, 0, "pt:T(0,50)=s5q:(0,2),0,8;;")
        .addStab(kGlobal, 0, 0, 0, "other:G(0,50)")
        .addStab(kGlobal, 0, 0, 0, "buf:G(0,52)=ar(0,53)=r(0,53);0;65535;;0;9;(1,2)")
        .addStab(kSourceFile, 0, 0, 0, "")
        // Unit c: a different header as file 1, so "(1,2)" is not unit a's uint8_t.
        .addStab(kSourceFile, 0, 0, 0, "c.c")
        .addStab(kBeginInclude, 0, 0, 555, "/inc/other.h")
        .addStab(kGlobal, 0, 0, 0, "stray:G(1,2)")
        .addSymbol("origin", 0x800060, ".data")
        .addSymbol("other", 0x800067, ".bss")
        .addSymbol("buf", 0x80006C, ".bss")
        .addSymbol("stray", 0x800076, ".bss");
    Written w = debugFileOf(elf, true);
    EXPECT_NE(w.dbg.find("def origin 0060 x7\n"), std::string::npos) << w.dbg;
    EXPECT_NE(w.dbg.find("def other 0067 x5\n"), std::string::npos) << w.dbg;
    EXPECT_NE(w.dbg.find("def buf 006c u8*10\n"), std::string::npos) << w.dbg;
    EXPECT_EQ(w.dbg.find("def stray"), std::string::npos) << w.dbg;
    EXPECT_NE(w.console.find("warning type/type not find: stray : 1002"), std::string::npos) << w.console;
}

// The first C line at an address is kept, a different later C line there is dropped and the same
// line again is written. The assembler line has a table of its own and switches the file record to
// a.s and back. Address 200000 lies beyond kLineTableSize, so it is always written, as 30D40. The
// end value 0x20 plus main's start 0x10 gives functionend 0030.
TEST(DebugFile, LineRecordsFileChangesAndDuplicateAddresses) {
    TestElf elf;
    elf.addStab(kLine, 1, 3, 0x08, "")  // before any source file: warning only
        .addStab(kSourceFile, 0, 0, 0, "a.c")
        .addStab(kFunction, 0, 0, 0x10, "main:F(0,1)")
        .addStab(kLine, 1, 10, 0x10, "")
        .addStab(kLine, 0, 100, 0x10, "")   // assembler lines have a table of their own
        .addStab(kLine, 1, 11, 0x10, "")    // another C line at the same address: left out
        .addStab(kLine, 1, 10, 0x10, "")    // the same line again is written
        .addStab(kLine, 1, 12, 200000, "")  // beyond the table: always written
        .addStab(kFunction, 0, 0, 0x20, "")
        .addStab(kSourceFile, 0, 0, 0, "")
        .addStab(kSourceFile, 0, 0, 0, "b.c")
        .addStab(kLine, 1, 5, 0x30, "")  // same kind of line, new file: a new file record
        .addSymbol("main", 0x10, ".text");
    Written w = debugFileOf(elf);
    EXPECT_EQ(beforeMarker(w.dbg), "func main 0010 fI\n"
                                   "file a.c\n"
                                   "line 10 0010 t\n"
                                   "file a.s\n"
                                   "line 100 0010 t\n"
                                   "file a.c\n"
                                   "line 10 0010 t\n"
                                   "line 12 30D40 t\n"
                                   "functionend 0030\n"
                                   "file b.c\n"
                                   "line 5 0030 t\n");
    // The verbose form leaves every line record out but reports both problems on the console.
    Written v = debugFileOf(elf, true);
    EXPECT_EQ(v.dbg.find("\nline "), std::string::npos);
    EXPECT_NE(v.console.find("warning lineno 3 without sourcefile"), std::string::npos) << v.console;
    EXPECT_NE(v.console.find("warning lineno 0010 a.c:11 already defined at 10"), std::string::npos) << v.console;
}

// Register and parameter stabs become locals of the open function; a local after the end is still
// written, with 0xFFFFFFFE shown as -2. After the marker, main is absent because its stab
// described it, and the symbol with an empty section name is not listed. helper at byte address
// 0x80 in .text is expected as 0040 with a t suffix.
TEST(DebugFile, FunctionsLocalsAndUndescribedSymbols) {
    TestElf elf;
    elf.addStab(kSourceFile, 0, 0, 0, "a.c")
        .addStab(kTypeDef, 0, 0, 0, "int:t(0,1)=r(0,1);-32768;32767;")
        .addStab(kFunction, 0, 0, 0x0, "")  // end before any function: warning
        .addStab(kFunction, 0, 0, 0x100, "main:F(0,1)")
        .addStab(kRegister, 0, 0, 24, "x:r(0,1)")
        .addStab(kRegister, 0, 0, 22, "a:P(0,1)")
        .addStab(kFunction, 0, 0, 0x20, "")
        .addStab(kFunction, 0, 0, 0x20, "")  // second end: warning
        .addStab(kRegister, 0, 0, 0xFFFFFFFE, "late:p(0,1)")
        .addStab(0x84, 0, 0, 0, "inc.h")  // not handled: warning
        .addSymbol("main", 0x100, ".text")
        .addSymbol("helper", 0x80, ".text")
        .addSymbol("buf", 0x800070, ".bss")
        .addSymbol("table", 0x800062, ".data")
        .addSymbol("__data_load_end", 0x140, "");
    Written w = debugFileOf(elf);
    EXPECT_EQ(beforeMarker(w.dbg), "func main 0100 fI\n"
                                   "local x s16 24\n"
                                   "local a s16 22\n"
                                   "functionend 0120\n"
                                   "local late s16 -2\n");
    EXPECT_EQ(afterMarker(w.dbg), "\\gXXXX SYMBTAB not defined vars from section .symtab\n"
                                  "def helper 0040 t\n"
                                  "def buf 0070\n"
                                  "def table 0062\n");
    Written v = debugFileOf(elf, true);
    for (const char* warning : {"fctend before 1. fct", "fct main 2. fctend", "local var late after fct main",
                                "unrecognized stab-type inc.h: 0x84"})
        EXPECT_NE(v.console.find(std::string("warning ") + warning + "\n"), std::string::npos) << warning;
    // The dump shows main's range and its locals' values in hex, 22 as 0x0000016 and 24 as
    // 0x0000018.
    EXPECT_NE(v.dbg.find("main: 0x0100-0x0120\n.. a: 0x0000016 \"s16\" int\n.. x: 0x0000018 \"s16\" int\n"),
              std::string::npos)
        << v.dbg;
}

// Spot-checks of the verbose trace: header and section lines, a stab line with the path's
// backslash shown as '/', the type dump with member offsets, and the variable and symbol-table
// dumps.
TEST(DebugFile, VerboseFileHasTracesAndDumps) {
    TestElf elf;
    elf.addStab(kSourceFile, 0, 0, 0, "dir\\a.c")
        .addStab(kTypeDef, 0, 0, 0, "int:t(0,1)=r(0,1);-32768;32767;")
        .addStab(kTypeDef, 0, 0, 0, "pt:T(0,50)=s4x:(0,1),0,16;y:(0,1),16,16;;")
        .addStab(kGlobal, 0, 0, 0, "p:G(0,50)")
        .addSymbol("p", 0x800060, ".data");
    Written v = debugFileOf(elf, true);
    const char* expected[] = {
        "e_ident= \x7f"
        "ELF\x01\x01\x01 type=2 mach=83 vers=1\n",
        "SEC 1 .text      typ= 1 fl=0x0006 off=0x0034, sz=0x0004 addr=0x0000\n",
        "\t\t64 00 0000 00000000 dir/a.c\n",  // backslashes after the tenth character become "/"
        "\\gXXXX TYPES\nint(1) s16\npt(50) x4\n. x int @ 0\n. y int @ 16\n\\gXXXX TYPES END\n",
        "\\gXXXX GLOBAL VARS\np: 0x0800060 \"x4\" pt\n\\gXXXX GLOBAL FCTS\n\\gXXXX GLOBAL VARS/FCTS END\n",
        "\\gXXXX SYMBTAB dump section .symtab\n",
        "\tvl=800060 sz=0000 t/b=10 ot=03 sc=2 p\n",
        "\\gXXXX SYMBTAB END\n",
    };
    for (const char* e : expected) EXPECT_NE(v.dbg.find(e), std::string::npos) << e << "\n---\n" << v.dbg;
}

// A long pointer chain, unclosed parentheses, numbers too large for 64 bits, a cut struct and
// stabs without descriptor or name. The array bound saturates to 9223372036854775807 elements, and
// the appended entry's string offset is reported instead of read.
TEST(DebugFile, HostileStabsGiveWarningsNotCrashes) {
    TestElf elf;
    elf.addStab(kSourceFile, 0, 0, 0, "a.c")
        .addStab(kTypeDef, 0, 0, 0, "deep:t(0,1)=" + std::string(100000, '*') + "(0,1)")
        .addStab(kTypeDef, 0, 0, 0, "nest:t(0,2)=" + std::string(20000, '('))
        .addStab(kTypeDef, 0, 0, 0, "big:t(99999999999999999999,99999999999999999999)=r(0,1);0;1;")
        .addStab(kTypeDef, 0, 0, 0, "int:t(0,7)=r(0,7);-32768;32767;")
        .addStab(kGlobal, 0, 0, 0, "arr:G(0,3)=ar(0,4);0;99999999999999999999999;(0,7)")
        .addStab(kTypeDef, 0, 0, 0, "s:T(0,5)=s99999999999999999999x:(0,1),99999999999999999,-99999999999999999;;")
        .addStab(kTypeDef, 0, 0, 0, "cut:T(0,6)=s4x:(0,1),0")
        .addStab(kGlobal, 0, 0, 0, "nothing")
        .addStab(kGlobal, 0, 0, 0, ":G(0,1)")
        .addSymbol("arr", 0x800060, ".bss");
    // A stab whose string offset points beyond the string section.
    elf.stab += std::string("\xff\xff\xff\x7f\x80\x00\x00\x00\x00\x00\x00\x00", 12);
    Written w = debugFileOf(elf, true);
    ASSERT_EQ(w.fatal, "");
    EXPECT_NE(w.dbg.find("def arr 0060 s16*9223372036854775807\n"), std::string::npos) << w.dbg;
    EXPECT_NE(w.console.find("reading string section off 2147483647 >"), std::string::npos);
    EXPECT_NE(w.console.find("struct type not recognized: cut"), std::string::npos);
}

// .bss is optional, so the image parses and its data symbol is still listed.
TEST(DebugFile, ImageWithoutBssIsValid) {
    TestElf elf;
    elf.omit.insert(".bss");
    elf.addStab(kSourceFile, 0, 0, 0, "a.c").addSymbol("x", 0x800060, ".data");
    Written w = debugFileOf(elf);
    EXPECT_EQ(w.fatal, "");
    EXPECT_NE(w.dbg.find("def x 0060\n"), std::string::npos);
}

// In each of 400 rounds, overwrites one to four random bytes of a good image, and every fifth
// round also cuts it to a random length. Only images that still parse are written, alternating
// verbose and plain, and each output must reach the symbol-table marker.
TEST(DebugFile, RandomlyDamagedImagesNeverReadOutsideTheFile) {
    TestElf elf;
    elf.text = std::string(40, '\x0C');
    elf.data = "\x01\x02\x03";
    elf.addStab(kSourceFile, 0, 0, 0, "a.c")
        .addStab(kTypeDef, 0, 0, 0, "int:t(0,1)=r(0,1);-32768;32767;")
        .addStab(kTypeDef, 0, 0, 0, "pt:T(0,50)=s4x:(0,1),0,16;p:(0,51)=*(0,50),16,16;;")
        .addStab(kFunction, 0, 0, 0x10, "main:F(0,1)")
        .addStab(kRegister, 0, 0, 24, "x:r(0,1)")
        .addStab(kLine, 1, 3, 0x10, "")
        .addStab(kFunction, 0, 0, 0x8, "")
        .addStab(kGlobal, 0, 0, 0, "g:G(0,52)=ar(0,53)=r(0,53);0;65535;;0;9;(0,50)")
        .addSymbol("main", 0x10, ".text")
        .addSymbol("g", 0x800060, ".bss");
    const std::string good = elf.build();
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run damages the same bytes; the
    // shift drops its low bits.
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int parsed = 0;
    for (int round = 0; round < 400; ++round) {
        std::string bytes = good;
        int damage = 1 + static_cast<int>(next() % 4);
        for (int d = 0; d < damage; ++d) bytes[next() % bytes.size()] = static_cast<char>(next());
        if (round % 5 == 0) bytes.resize(next() % bytes.size());
        ElfImage image;
        if (!parseElfImage("x.elf", bytes, image).empty()) continue;
        ++parsed;
        std::string out, console;
        writeDebugFile(image, round % 2 == 0, out, console);
        EXPECT_NE(out.find("\\gXXXX SYMBTAB"), std::string::npos);
    }
    // Makes sure enough damaged images parse for the loop to test the writer at all.
    EXPECT_GT(parsed, 50);
}
