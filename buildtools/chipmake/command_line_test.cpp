/*
 * Checks that parseCommandLine sorts words into the option and source lists and counters, how the
 * output name is chosen, that mmcuOption lowers the processor's case, and that the path helpers
 * cut extensions only in the file name.
 */
#include "command_line.h"
#include "path_names.h"

#include <gtest/gtest.h>

using namespace vorn::chipmake;

using Words = std::vector<std::string>;

TEST(CommandLine, SortsWordsIntoListsAndCounters) {
    // The compatibility words, including "-bdata:100" and "-dram_end:0x800" matched by prefix,
    // reach neither list, while "-lm" joins the sources.
    CommandLine cl =
        parseCommandLine({"-mmcu=atmega64", "-o", "app", "main.o", "util.o", "-lm", "-g", "-Os", "-v", "-v", "-A", "-e",
                          "-l", "-Wa-g", "-Mavr_mega", "-m", "-bdata:100", "-dram_end:0x800", "-DX=1"});
    EXPECT_EQ(cl.processor, "atmega64");
    EXPECT_EQ(cl.outputName, "app");
    EXPECT_EQ(cl.sources, (Words{"main.o", "util.o", "-lm"}));
    EXPECT_TRUE(cl.cSources.empty());
    // Only the second "-v" appears among the options; the first is counted but kept back.
    EXPECT_EQ(cl.options, (Words{"-g", "-Os", "-v", "-DX=1"}));
    EXPECT_EQ(cl.verbose, 2);
    EXPECT_EQ(cl.compile, 0);
    // avr-gcc gets the processor in lower case; the name stays as typed for the report.
    CommandLine capitals = parseCommandLine({"-mmcu=ATmega128"});
    EXPECT_EQ(capitals.processor, "ATmega128");
    EXPECT_EQ(mmcuOption(capitals), "-mmcu=atmega128");
    // With no words at all, the default processor still yields a full option.
    EXPECT_EQ(mmcuOption(parseCommandLine({})), "-mmcu=atmega32");
}

TEST(CommandLine, ModesOutputNameAndCSources) {
    // Only "main.c" and "../lib.d/x.c" count as C sources; "start.s" and "cfg.cfg.s" do not,
    // despite the ".c" inside the last name.
    CommandLine c = parseCommandLine({"-c", "main.c", "start.s", "../lib.d/x.c", "cfg.cfg.s"});
    EXPECT_EQ(c.compile, 1);
    EXPECT_EQ(c.assemble, 1);
    EXPECT_EQ(c.outputName, "main.c");
    EXPECT_EQ(c.cSources, (Words{"main.c", "../lib.d/x.c"}));
    EXPECT_EQ(parseCommandLine({"-S", "a.c"}).assemble, 0);
    // The "-o" name wins whether it comes before or after the first input.
    EXPECT_EQ(parseCommandLine({"a.o", "-o", "b"}).outputName, "b");
    EXPECT_EQ(parseCommandLine({"-o", "b", "a.o"}).outputName, "b");
    EXPECT_EQ(parseCommandLine({"-o"}).error, "-o without a name");
    // No limit on the length of the source list.
    Words many(3000, "some/long/folder/name/file.o");
    EXPECT_EQ(parseCommandLine(many).sources.size(), 3000u);
}

// A dot in a folder name, a leading dot or a trailing ".." does not count as an extension, and
// both slash kinds separate folders.
TEST(PathNames, ExtensionsAreCutInTheFileNameOnly) {
    struct Case {
        const char* path;
        const char* stripped;
    } cases[] = {
        {"app.elf", "app"},
        {"../out/app", "../out/app"},
        {"../x.c", "../x"},
        {"a.b.c", "a.b"},
        {"dir.d/app", "dir.d/app"},
        {".hidden", ".hidden"},
        {"x/.hidden", "x/.hidden"},
        {"a..", "a.."},
        {"c:\\w.d\\app", "c:\\w.d\\app"},
        {"noext", "noext"},
    };
    for (const Case& c : cases) EXPECT_EQ(stripExtension(c.path), c.stripped) << c.path;
    EXPECT_TRUE(isCSource("../src.d/x.c"));
    EXPECT_FALSE(isCSource("x.cfg"));
    EXPECT_EQ(fileNameOf("../src/x.c"), "x.c");
}
