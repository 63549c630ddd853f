// chipmake run as a program: real builds with avr-gcc, compared against the AVR binutils,
// and runs with stand-in compilers for the failure paths.
#include "platform/atomic_file.h"
#include "whole_file.h"
#include "run_program.h"
#include "test_elf_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vorn::buildtools::ProgramRun;
using vorn::buildtools::runProgram;

namespace {

// CHIPMAKE_PATH is a macro the build defines for the program under test.
const std::string kChipmake = CHIPMAKE_PATH;

// The error text is not looked at; callers compare whatever text was read.
std::string readFile(const fs::path& path) {
    std::string text, error;
    vorn::buildtools::readWholeFile(path.string(), text, error);
    return text;
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(writeFileAtomically(path.string(), text).ok);
}

// getline keeps a last line that has no LF, and a trailing CR is dropped, so outputs compare the
// same with either line ending.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

class ChipmakeRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep runs and tests apart, and anything left from an
        // earlier run is removed first.
        dir = fs::temp_directory_path() / ("vorn_chipmake_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // A failed test leaves its directory behind so its files can be looked at.
        if (!HasFailure()) fs::remove_all(dir);
    }
    ProgramRun chipmake(std::vector<std::string> args, const fs::path& folder, std::vector<std::string> env = {}) {
        // The program path becomes argv[0], ahead of the given arguments.
        args.insert(args.begin(), kChipmake);
        return runProgram(args, folder.string(), env);
    }
    // A stand-in compiler: a shell script that records its arguments, one per line.
    std::string fakeCompiler(const std::string& body) {
        fs::path script = dir / "fake-gcc";
        // The script appends each argument on its own line, then RUN, to calls.txt in chipmake's
        // working directory, and then runs the given body.
        writeFile(script,
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> calls.txt\necho RUN >> calls.txt\n" +
                      body);
        ::chmod(script.c_str(), 0755);
        // Returned as an environment entry; chipmake runs the compiler named by VORN_AVR_GCC.
        return "VORN_AVR_GCC=" + script.string();
    }
};

// Both units define their own struct pt with different members; main calls helper_b, which the
// prefix added at 942 declares.
const char* kUnitA = R"(#include <stdint.h>
struct pt { int16_t x; uint8_t y[3]; int16_t z; };
struct pt origin = {1, {2, 3, 4}, 5};
volatile uint16_t counter;
long total;
int add(int a, int b) { int c = a + b; return c * 2; }
int main(void) { counter = add(counter, 3); origin.x++; total += helper_b(); for (;;) {} }
)";

const char* kUnitB = R"(#include <stdint.h>
struct pt { char q; long w; };
struct pt other;
uint8_t buf[10];
int helper_b(void) { other.q++; return other.q + buf[3]; }
)";

}  // namespace

TEST_F(ChipmakeRun, TwoFileAtmega32BuildAgreesWithTheBinutils) {
    writeFile(dir / "src.d" / "a.c", std::string("int helper_b(void);\n") + kUnitA);
    writeFile(dir / "src.d" / "b.c", kUnitB);
    fs::path build = dir / "build";
    fs::create_directories(build);
    // chipmake turns the compiler's line stabs 68,0,... into 68,1,... (the recording-script test
    // below shows the exact rewrite), so no 68,0 entry may remain.
    ProgramRun compile = chipmake({"-c", "-g", "../src.d/a.c", "../src.d/b.c"}, build);
    ASSERT_EQ(compile.status, 0) << compile.output;
    for (const char* f : {"a.s", "a.lis", "a.o", "b.s", "b.lis", "b.o"}) EXPECT_TRUE(fs::exists(build / f)) << f;
    EXPECT_NE(readFile(build / "a.s").find(".stabn\t68,1,"), std::string::npos);
    EXPECT_EQ(readFile(build / "a.s").find(".stabn\t68,0,"), std::string::npos);

    fs::create_directories(dir / "out.d");
    ProgramRun link = chipmake({"-g", "-mmcu=atmega32", "-o", "../out.d/app", "a.o", "b.o"}, build);
    ASSERT_EQ(link.status, 0) << link.output;
    fs::path out = dir / "out.d";
    for (const char* f : {"app.elf", "app.mp", "app.dbg", "app.hex"}) EXPECT_TRUE(fs::exists(out / f)) << f;

    // The hex image has the bytes avr-objcopy gives for .text and .data.
    ProgramRun objcopy = runProgram({"/usr/bin/avr-objcopy", "-O", "ihex", "-j", ".text", "-j", ".data",
                                     (out / "app.elf").string(), (out / "ref.hex").string()});
    ASSERT_EQ(objcopy.status, 0) << objcopy.output;
    // Line by line, so only CR LF and LF differences are ignored.
    EXPECT_EQ(linesOf(readFile(out / "app.hex")), linesOf(readFile(out / "ref.hex")));

    std::map<std::string, unsigned long> nm;
    ProgramRun nmRun = runProgram({"/usr/bin/avr-nm", (out / "app.elf").string()});
    ASSERT_EQ(nmRun.status, 0);
    for (const std::string& l : linesOf(nmRun.output)) {
        std::istringstream in(l);
        std::string value, kind, name;
        // Undefined symbols have no value column, so the three-field read fails and they are
        // skipped.
        if (in >> value >> kind >> name) nm.emplace(name, std::stoul(value, nullptr, 16));
    }
    // The reported flash is __data_load_end.
    std::smatch m;
    // The link report names the processor and output, and the first number after "flash:" is the
    // reported flash size.
    ASSERT_TRUE(std::regex_search(link.output, m, std::regex("atmega32 \\.\\./out\\.d/app: flash: (\\d+) \\(")))
        << link.output;
    EXPECT_EQ(std::stoul(m[1]), nm.at("__data_load_end"));

    std::string dbg = readFile(out / "app.dbg");
    std::vector<std::string> records = linesOf(dbg);
    bool afterMarker = false;
    int defs = 0;
    std::set<std::pair<unsigned long, unsigned long>> lineRecords;
    for (const std::string& r : records) {
        std::istringstream in(r);
        std::string kind, name, value;
        in >> kind;
        if (r.rfind("\\gXXXX SYMBTAB", 0) == 0) afterMarker = true;
        if (kind == "func") {
            in >> name >> value;
            EXPECT_EQ(std::stoul(value, nullptr, 16), nm.at(name)) << r;
        } else if (kind == "def") {
            in >> name >> value;
            // A def ending in " t" after the marker is a code address, compared with half the nm
            // value because AVR flash is addressed in words (0x1A0 gives 0xD0). Any other def is
            // masked to 17 bits, which drops the 0x800000 data offset avr-nm shows: 0x800060 gives
            // 0x60.
            unsigned long expected = r.size() > 2 && r.substr(r.size() - 2) == " t" && afterMarker
                                         ? nm.at(name) >> 1
                                         : nm.at(name) & 0x1FFFF;
            EXPECT_EQ(std::stoul(value, nullptr, 16), expected) << r;
            ++defs;
        } else if (kind == "line") {
            unsigned long line;
            in >> line >> value;
            lineRecords.emplace(line, std::stoul(value, nullptr, 16));
        }
    }
    EXPECT_GT(defs, 10);
    for (const char* global : {"def origin ", "def counter ", "def total ", "def other ", "def buf "})
        EXPECT_NE(dbg.find(global), std::string::npos) << global;
    EXPECT_NE(dbg.find("func main "), std::string::npos);
    // Each unit's own struct pt, and uint8_t from the header shared by both units.
    EXPECT_NE(dbg.find(" x7\n"), std::string::npos) << dbg;
    // u8*10 stands for the ten-element uint8_t array buf.
    std::regex otherDef("def other [0-9a-f]+ x5\n"), bufDef("def buf [0-9a-f]+ u8\\*10\n");
    EXPECT_TRUE(std::regex_search(dbg, otherDef));
    EXPECT_TRUE(std::regex_search(dbg, bufDef));

    // The line records agree with the line entries of avr-objdump -G.
    ProgramRun stabs = runProgram({"/usr/bin/avr-objdump", "-G", (out / "app.elf").string()});
    ASSERT_EQ(stabs.status, 0);
    std::set<std::pair<unsigned long, unsigned long>> lineEntries;
    std::set<unsigned long> addresses;
    bool cLines = false;
    for (const std::string& l : linesOf(stabs.output)) {
        std::istringstream in(l);
        std::string index, type, other, desc, value;
        // In avr-objdump -G output, SLINE rows hold the source line in the desc column and the
        // address in the value column.
        if (!(in >> index >> type >> other >> desc >> value) || type != "SLINE") continue;
        lineEntries.emplace(std::stoul(desc), std::stoul(value, nullptr, 16));
        addresses.insert(std::stoul(value, nullptr, 16));
        cLines = cLines || other == "1";
    }
    EXPECT_TRUE(cLines);
    ASSERT_FALSE(lineRecords.empty());
    std::set<unsigned long> recordAddresses;
    for (const auto& r : lineRecords) {
        EXPECT_TRUE(lineEntries.count(r)) << "line " << r.first << " at " << std::hex << r.second;
        recordAddresses.insert(r.second);
    }
    // Each record must match an SLINE entry, and each SLINE address must appear in some record.
    EXPECT_EQ(recordAddresses, addresses);
}

TEST_F(ChipmakeRun, CompileErrorPassesTheCompilersExitStatusThrough) {
    writeFile(dir / "bad.c", "int main(void) { return 0 }\n");
    // The same file compiled directly with avr-gcc gives the status chipmake is expected to pass
    // through.
    ProgramRun direct =
        runProgram({"/usr/bin/avr-gcc", "-mmcu=atmega32", "-S", "-o", "/dev/null", "bad.c"}, dir.string());
    ASSERT_NE(direct.status, 0);
    ProgramRun run = chipmake({"-c", "bad.c"}, dir);
    EXPECT_EQ(run.status, direct.status);
    EXPECT_NE(run.output.find("error"), std::string::npos) << run.output;
}

TEST_F(ChipmakeRun, ProgramTooBigForAtmega8FlashIsReported) {
    std::string source = "#include <avr/pgmspace.h>\nconst char table[7300] PROGMEM = {1};\n"
                         "volatile char sink;\nint main(void) { sink = pgm_read_byte(&table[sink]); return 0; }\n";
    writeFile(dir / "big.c", source);
    ProgramRun run = chipmake({"-mmcu=atmega8", "-gstabs", "-Os", "-o", "big", "big.c"}, dir);
    // The overflow is reported in the output while the exit status stays 0.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("atmega8 big: flash: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("E!!! flash overflow !!!\n"), std::string::npos) << run.output;
}

// avr-gcc knows processor names in lower case only; chipmake's table ignores case.
TEST_F(ChipmakeRun, ProcessorNameInCapitalsBuildsAndIsReportedAsTyped) {
    writeFile(dir / "m.c", "volatile char v;\nint main(void) { for (;;) { v++; } }\n");
    ProgramRun compile = chipmake({"-c", "-mmcu=ATMEGA8", "m.c"}, dir);
    ASSERT_EQ(compile.status, 0) << compile.output;
    EXPECT_TRUE(fs::exists(dir / "m.o"));
    ProgramRun link = chipmake({"-mmcu=ATMEGA8", "-o", "m", "m.o"}, dir);
    ASSERT_EQ(link.status, 0) << link.output;
    EXPECT_NE(link.output.find("ATMEGA8 m: flash: "), std::string::npos) << link.output;
    // The atmega8 has 1024 bytes of RAM: 1 byte for v leaves 1023 for the stack.
    EXPECT_NE(link.output.find(" ram: 1 (0%) stack: 1023\n"), std::string::npos) << link.output;
    // The map names the startup object for atmega8, so the lower-case name reached the linker.
    EXPECT_NE(readFile(dir / "m.mp").find("crtatmega8.o"), std::string::npos);
}

TEST_F(ChipmakeRun, ProgramWithoutZeroInitialisedDataLinks) {
    writeFile(dir / "d.c", "volatile char s[] = \"hello\";\nint main(void) { for (;;) { s[0]++; } }\n");
    ProgramRun run = chipmake({"-gstabs", "-o", "d", "d.c"}, dir);
    EXPECT_EQ(run.status, 0) << run.output;
    // With no -mmcu the default is atmega32, with 2048 bytes of RAM: "hello" takes 6 bytes with
    // its NUL, leaving 2042.
    EXPECT_NE(run.output.find(" ram: 6 (0%) stack: 2042\n"), std::string::npos) << run.output;
    // s is placed at 0x60, the first data address in the report, as a six-byte u8 array.
    std::regex def("def s 0060 u8\\*6\n");
    EXPECT_TRUE(std::regex_search(readFile(dir / "d.dbg"), def));
}

TEST_F(ChipmakeRun, CommandLinesAreArgumentVectorsWithCutNames) {
    // The script writes a two-line listing for any -Wa,-aln= argument, and for a .c argument a .s
    // file holding one raw line stab.
    std::string env = fakeCompiler("for a in \"$@\"; do case \"$a\" in\n"
                                   "  -Wa,-aln=*) printf '   1 a\\n   1 b\\n' > \"${a#-Wa,-aln=}\";;\n"
                                   "  *.c) b=${a##*/}; printf '\\t.stabn\\t68,0,1,.LM1-.LFBB1\\n' > \"${b%.c}.s\";;\n"
                                   "esac; done\n");
    fs::path build = dir / "build";
    fs::create_directories(build);
    ProgramRun compile = chipmake({"-c", "-Os", "-DNAME=a b $(touch pwned)", "../src.d/x.c", "start.s"}, build, {env});
    ASSERT_EQ(compile.status, 0) << compile.output;
    // The stab's other field becomes 1 and the "-.LFBB1" part is cut off.
    EXPECT_EQ(readFile(build / "x.s"), "\t.stabn\t68,1,1,.LM1\n");
    EXPECT_EQ(readFile(build / "x.lis"), "   1 a\n");
    std::string prefix = "-Os\n-DNAME=a b $(touch pwned)\n";
    // The user's options come first and reach the compiler unchanged, even with spaces and $(...).
    // Then the .c file is compiled with -S from its own path, its x.s is assembled in the build
    // directory, and start.s is assembled directly.
    EXPECT_EQ(readFile(build / "calls.txt"),
              prefix + "-S\n-Wall\n-mmcu=atmega32\n-B/usr/lib/avr/bin\n../src.d/x.c\nRUN\n" + prefix +
                  "-c\n-Wa,-gstabs\n-Wa,-aln=x.lis\n-mmcu=atmega32\n-B/usr/lib/avr/bin\nx.s\nRUN\n" + prefix +
                  "-c\n-Wa,-gstabs\n-Wa,-aln=start.lis\n-mmcu=atmega32\n-B/usr/lib/avr/bin\nstart.s\nRUN\n");
    // No shell ran the text, so the file the substitution would create does not exist.
    EXPECT_FALSE(fs::exists(build / "pwned"));

    fs::remove(build / "calls.txt");
    // ATmega64 is passed lower-cased, the map is put beside the output, and -lm follows the
    // objects. The script makes no image, so the status is 1.
    ProgramRun link = chipmake({"-mmcu=ATmega64", "-o", "../out.d/app.elf", "x.o", "-lm"}, build, {env});
    EXPECT_EQ(link.status, 1);
    EXPECT_EQ(readFile(build / "calls.txt"),
              "-o\n../out.d/app.elf\n-mmcu=atmega64\n-Wl,-Map=../out.d/app.mp\n-B/usr/lib/avr/bin\n"
              "-B/usr/lib/avr/lib\nx.o\n-lm\nRUN\n");
    EXPECT_EQ(link.output, "fatal error open <../out.d/app.elf>\n");
}

TEST_F(ChipmakeRun, CompilerFailuresAreNeverReportedAsSuccess) {
    // An exit status of 42 passes through; death by signal 9 becomes 128 + 9 = 137; a compiler
    // that exits 0 but leaves no image gives 1.
    struct Case {
        const char* body;
        int status;
    } cases[] = {
        {"exit 42\n", 42},
        {"kill -9 $$\n", 128 + 9},
        {"echo PATH=$PATH\nexit 0\n", 1},  // then the image is missing: fatal error
    };
    for (const Case& c : cases) {
        ProgramRun run = chipmake({"main.o"}, dir, {fakeCompiler(c.body)});
        EXPECT_EQ(run.status, c.status) << c.body << run.output;
    }
    ProgramRun path = chipmake({"main.o"}, dir, {fakeCompiler("echo PATH=$PATH\n")});
    // The compiler runs with PATH set to exactly /usr/lib/avr/bin.
    EXPECT_NE(path.output.find("PATH=/usr/lib/avr/bin\n"), std::string::npos) << path.output;
    ProgramRun missing = chipmake({"-v", "main.o"}, dir, {"VORN_AVR_GCC=/nonexistent/avr-gcc"});
    EXPECT_EQ(missing.status, 1);
    // With -v, chipmake echoes its argv in angle brackets. A compiler that cannot be started is
    // reported with its command line, using the default main.elf output and atmega32.
    EXPECT_NE(missing.output.find("<" + kChipmake + "> <-v> <main.o> \n"), std::string::npos) << missing.output;
    EXPECT_NE(missing.output.find("!E exec (/nonexistent/avr-gcc -o main.elf -mmcu=atmega32"), std::string::npos)
        << missing.output;
}

TEST_F(ChipmakeRun, HostileTruncatedAndUnwritableImagesEndWithFatalError) {
    using vorn::chipmake::testing::TestElf;
    TestElf elf;
    // One stab and a main symbol make a small readable image; /bin/true as the compiler leaves
    // app.elf as written.
    elf.addStab(0x64, 0, 0, 0, "a.c").addSymbol("main", 0, ".text");
    std::string good = elf.build();
    std::string env = "VORN_AVR_GCC=/bin/true";
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 30), "fatal error section headers outside the file <app.elf>\n"},
        {"not elf", "#!/bin/sh\n" + std::string(60, 'x'), "fatal error not an ELF32 little-endian file <app.elf>\n"},
        {"empty", "", "fatal error not an ELF32 little-endian file <app.elf>\n"},
    };
    for (const Case& c : cases) {
        writeFile(dir / "app.elf", c.bytes);
        ProgramRun run = chipmake({"-o", "app", "main.o"}, dir, {env});
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.output, c.message) << c.what;
    }
    writeFile(dir / "app.elf", good);
    ProgramRun ok = chipmake({"-o", "app", "main.o"}, dir, {env});
    EXPECT_EQ(ok.status, 0) << ok.output;
    // The report for the small image, with nothing in flash or RAM.
    EXPECT_EQ(ok.output, "atmega32 app: bytes flash: 0 ram: 0\n");
    // A debug file that cannot be written is a failure too.
    fs::remove(dir / "app.dbg");
    // app.dbg is made a non-empty directory, so writing the debug file fails.
    fs::create_directories(dir / "app.dbg" / "x");
    ProgramRun unwritable = chipmake({"-o", "app", "main.o"}, dir, {env});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.output.rfind("fatal error write <app.dbg>", 0), 0u) << unwritable.output;
}
