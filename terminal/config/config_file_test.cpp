/*
 * Tests for the configuration file functions, each fixture test working in a fresh temporary
 * folder. The fixture prepares a table through the test support code and records terminal messages
 * in out, so tests check both the return values and the exact texts printed. The replaced global
 * operator new measures the largest allocation made while a test watches, which shows that loading
 * streams lines instead of gathering the file.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "config/config_test_support.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The largest single allocation made on a thread while it watches (the whole test binary
// allocates through this; only a watching thread records).
namespace {
// These are thread-local, so allocations on other threads never disturb a measurement.
thread_local bool watchingAllocations = false;
thread_local std::size_t largestAllocation = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (watchingAllocations && size > largestAllocation) largestAllocation = size;
    // A zero-byte request still needs a distinct non-null pointer, hence the one-byte minimum. A
    // failure throws bad_alloc, as operator new must.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both the unsized and the sized delete release with free, matching the malloc in operator new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new folder of a random name (create_directory fails on a name that exists).
        std::random_device random;
        // Up to 100 random names are tried. If each one exists or fails, dir stays empty and the
        // assertion stops the test.
        for (int attempt = 0; attempt < 100 && dir.empty(); ++attempt) {
            const fs::path candidate = fs::temp_directory_path() / ("config_file_test." + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) dir = candidate.generic_string();
        }
        ASSERT_FALSE(dir.empty());
        prepareTable(table);
    }
    // remove_all takes the folder together with anything a test or a failed save left in it.
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    void writeText(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string readText(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The names are sorted, so the listing compares equal to an expected vector whatever order the
    // file system returns.
    std::vector<std::string> dirEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir;
    ParameterTable table;
    MessageRecorder out;
    Catalogue texts;
};

TEST(NormaliseNumbers, NumbersAreComparedAsDecimals) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    // "1e" and "1.0e" match because an 'e' without exponent digits stays text after "1.000000".
    // "inf" is not a digit run, while "1e999" overflows double and is kept as written, so those
    // two differ. "-5" and "5" differ by the copied sign.
    const Case cases[] = {
        {"100ms", "100.0ms", true}, {"1.5", "1.50", true}, {"1e3", "1000", true},   {"a*2.50+0,2", "a*2.5+0,2", true},
        {"-5", "5", false},         {"0x1A", "26", false}, {"0x1A", "0x1a", false}, {"inf", "1e999", false},
        {"nan", "nan", true},       {"1e", "1.0e", true},  {"10s", "10m", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normaliseNumbers(c.a) == normaliseNumbers(c.b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(normaliseNumbers("-5"), "-5.000000");
    EXPECT_EQ(normaliseNumbers("0x1A"), "0.000000x1.000000A");
    EXPECT_EQ(normaliseNumbers("inf nan"), "inf nan");
    // 600 sevens, a point and 600 ones exceed double range, so the 1201-character run is kept as
    // written and then cut to kConfigLineMax.
    EXPECT_LE(normaliseNumbers(std::string(600, '7') + "." + std::string(600, '1')).size(), kConfigLineMax);
}

TEST(ConfigFileNames, TxtIsAddedWhenTheFileNameHasNoExtension) {
    struct Case {
        std::string_view in, out;
    };
    // The second case has a dot only in a folder name, which does not count. ".hidden" is a
    // hidden-file name without an extension.
    for (const Case& c : {Case{"/home/u/conf", "/home/u/conf.txt"}, Case{"/home/u.d/conf", "/home/u.d/conf.txt"},
                          Case{"/home/u/conf.cfg", "/home/u/conf.cfg"}, Case{"/home/u/.hidden", "/home/u/.hidden.txt"},
                          Case{"/home/U/Board.TXT", "/home/U/Board.TXT"}, Case{"conf", "conf.txt"}})
        EXPECT_EQ(withTxtExtension(std::string(c.in)), c.out);
    EXPECT_EQ(fileTitle("/a/b/c.txt"), "c.txt");
}

TEST(ConfigFileNames, HeaderDateFormat) {
    // tm_mon counts from 0 and tm_year from 1900. The second case shows the hour padded to two
    // digits and the month word as dateText spells it.
    std::tm t{};
    t.tm_mday = 9;
    t.tm_mon = 3;
    t.tm_year = 114;
    t.tm_hour = 21;
    t.tm_min = 54;
    t.tm_sec = 30;
    EXPECT_EQ(configFileHeader("VornLog S v1404", t), "# Configuration VornLog S v1404 09Apr2014 21:54:30");
    t.tm_mon = 4;
    t.tm_mday = 1;
    t.tm_year = 126;
    t.tm_hour = 7;
    EXPECT_EQ(configFileHeader("X v500", t), "# Configuration X v500 01Mai2026 07:54:30");
}

TEST_F(ConfigFileTest, FileTextHoldsPresentValuesNamesAndTypes) {
    for (char model : {'S', 'E'}) {
        ParameterTable t;
        prepareTable(t, model == 'S' ? "VornLog S v1404" : "VornLog E v1404");
        // bm0 is left out of the expected text, and m3 keeps its whole value including "; wt 5".
        // Value lines follow table order, and the name lines come after them.
        parseConfigurationLine(t, "ad=100ms bm0=17 a1=v1");
        parseConfigurationLine(t, "a1.name=Oven");
        parseConfigurationLine(t, "a2.type=Pt100");
        parseConfigurationLine(t, "m3=go ; wt 5");
        std::tm now{};
        const std::string text = configFileText(tableSnapshot(t), 'e', now);
        std::string expected = "ad=100ms\na1=v1\nm3=go ; wt 5\na1.name=Oven\n";
        // Only model E expects the ".type" line for a2, even though a2 has no value line of its
        // own.
        if (model == 'E') expected += "a2.type=Pt100\n";
        EXPECT_EQ(text.substr(text.find('\n') + 1), expected) << model;
        // The 27 characters cover "# Configuration " (16), "VornLog " (8), the model letter and "
        // v".
        EXPECT_EQ(text.substr(0, 27), "# Configuration VornLog " + std::string(1, model) + " v");
    }
}

TEST_F(ConfigFileTest, SaveLoadCompareRoundTrip) {
    // "board" has no extension, so the save writes board.txt. A compare made right after saving
    // must find no difference.
    parseConfigurationLine(table, "ad=100ms as=1 a3=v zz=4");
    parseConfigurationLine(table, "a3.name=Oven temperature");
    parseConfigurationLine(table, "m3=go ; wt 5");
    std::string saved;
    ASSERT_EQ(saveConfigurationFile(table, path("board"), out, texts, &saved), 1);
    EXPECT_EQ(saved, path("board.txt"));
    EXPECT_TRUE(out.contains("Saved config to " + saved));
    EXPECT_EQ(dirEntries(), std::vector<std::string>{"board.txt"});  // no temporary left behind

    EXPECT_EQ(compareConfigurationFile(table, saved, out, texts), 0);
    EXPECT_TRUE(out.contains("Compare board.txt: 0 errors"));

    ParameterTable other;
    prepareTable(other);
    // rt is set only in other, so matching records after the load also show that the load reset
    // other from the template before applying the file.
    parseConfigurationLine(other, "rt=1");
    ASSERT_EQ(loadConfigurationFile(other, saved, out, texts), 1);
    EXPECT_TRUE(out.contains("Loaded config from board.txt"));
    const auto a = tableSnapshot(table), b = tableSnapshot(other);
    for (int i = 0; i < kParameterCount; ++i) {
        EXPECT_EQ(a.records[i].id, b.records[i].id) << i;
        EXPECT_EQ(a.records[i].value, b.records[i].value) << i;
        EXPECT_EQ(a.records[i].present, b.records[i].present) << i;
        EXPECT_EQ(a.records[i].description, b.records[i].description) << i;
    }
    EXPECT_EQ(b.identity.targetText, "VornLog S v1404");  // the header changes no identity
}

TEST_F(ConfigFileTest, CompareNamesEachDifference) {
    // Three differences are expected: as differs, an is missing in the file and rt is missing in
    // the table. ad matches after number normalising, and bm0 is never reported.
    parseConfigurationLine(table, "ad=100ms as=1 an=data bm0=5");
    writeText("f.txt", "# Configuration x\nad=100.0ms\nas=2\nrt=1\n");
    EXPECT_EQ(compareConfigurationFile(table, path("f.txt"), out, texts), 3);
    EXPECT_TRUE(out.contains("Compare: file: as=2 conf: as=1"));
    EXPECT_TRUE(out.contains("Compare: missing in file: an=data"));
    EXPECT_TRUE(out.contains("Compare: missing in conf: rt=1"));
    EXPECT_TRUE(out.contains("Compare f.txt: 3 errors"));
    EXPECT_FALSE(out.contains("ad="));
    EXPECT_FALSE(out.contains("bm0"));
}

TEST_F(ConfigFileTest, NothingLoadedAndUnopenableFiles) {
    // With an empty table, save returns 0 and compare returns -1, and neither touches the folder.
    ParameterTable empty;
    prepareTable(empty);
    EXPECT_EQ(saveConfigurationFile(empty, path("x"), out, texts), 0);
    EXPECT_EQ(compareConfigurationFile(empty, path("x"), out, texts), -1);
    EXPECT_EQ(out.messages(), (std::vector<std::string>{"No configuration loaded", "No configuration loaded"}));
    EXPECT_TRUE(dirEntries().empty());

    parseConfigurationLine(table, "ad=5");
    // A save into a folder that does not exist fails, and its message names the path with ".txt"
    // already added.
    EXPECT_EQ(saveConfigurationFile(table, path("missing/dir/x"), out, texts), 0);
    EXPECT_TRUE(out.contains("Error open " + path("missing/dir/x.txt")));
    EXPECT_EQ(loadConfigurationFile(table, path("none.txt"), out, texts), 0);
    EXPECT_EQ(loadConfigurationFile(table, dir, out, texts), 0);  // a folder is no file
    EXPECT_EQ(parameterValue(table, "ad"), "5");                  // a failed load resets nothing
    EXPECT_EQ(compareConfigurationFile(table, path("none.txt"), out, texts), -1);
}

TEST_F(ConfigFileTest, AFileWithoutConfigurationLinesChangesNothingAndSaysSo) {
    parseConfigurationLine(table, "ad=5 a3=v");
    const auto before = tableSnapshot(table);
    struct Case {
        const char* name;
        std::string text;
    };
    // None of these files has a line the parser writes from. The feeds give ten million empty
    // lines, the header and "# ad=7" set nothing, and neither does the prompt text.
    const Case cases[] = {
        {"feeds.txt", std::string(10 * 1024 * 1024, '\n')},  // 10 MB of line feeds
        {"empty.txt", ""},
        {"comments.txt", "# Configuration VornLog S v1404 09Apr2014 21:54:30\n# ad=7\n"},
        {"prompt.txt", "Ok\r\n>\r\nhello world\n"},
    };
    for (const auto& c : cases) {
        writeText(c.name, c.text);
        // Watching is on only around the load, so fixture setup and file writing are not measured.
        watchingAllocations = true;
        largestAllocation = 0;
        const int result = loadConfigurationFile(table, path(c.name), out, texts);
        watchingAllocations = false;
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_TRUE(out.contains(std::string("No configuration line in ") + c.name + ", nothing loaded")) << c.name;
        EXPECT_FALSE(out.contains(std::string("Loaded config from ") + c.name)) << c.name;
        // Lines are not gathered before they are applied: no allocation grows with the file.
        EXPECT_LT(largestAllocation, 1024u * 1024u) << c.name;
        // The table must still equal the snapshot taken before any of the four loads.
        const auto after = tableSnapshot(table);
        for (int i = 0; i < kParameterCount; ++i) {
            EXPECT_EQ(after.records[i].value, before.records[i].value) << c.name << " " << i;
            EXPECT_EQ(after.records[i].present, before.records[i].present) << c.name << " " << i;
        }
    }
}

TEST_F(ConfigFileTest, LoadReplacesTheTableThenRefreshesTheChannelsItSet) {
    parseConfigurationLine(table, "ad=5 as=1");
    // Record 16 gets grid control id 5, so the test can check that a load keeps grid row ids.
    setRowControlId(table, 16, 5);
    writeText("c.txt", "# Configuration x\nad=7\na3=k*2\na40=v\n");
    std::vector<std::string> seen;
    ConfigLineHooks hooks;
    hooks.channelUpdated = [&](int channel) {
        // Called once the working table holds the file's values.
        seen.push_back(std::to_string(channel) + " " +
                       parameterValue(table, "a" + std::to_string(channel)).value_or("?"));
    };
    bool newChannel = false;
    ASSERT_EQ(loadConfigurationFile(table, path("c.txt"), out, texts, &hooks, &newChannel), 1);
    // The file set channels 3 and 40, so each is refreshed once, in ascending order, with its new
    // value already readable. Channel 40 was not present before, which sets newChannel.
    EXPECT_EQ(seen, (std::vector<std::string>{"3 k*2", "40 v"}));
    EXPECT_TRUE(newChannel);
    EXPECT_TRUE(channelPresence(table).test(40));
    EXPECT_EQ(parameterValue(table, "ad"), "7");
    EXPECT_EQ(parameterValue(table, "as"), "");                    // reset from the template first
    EXPECT_EQ(tableSnapshot(table).records[16].rowControlId, 5u);  // the grid keeps its rows
}

TEST_F(ConfigFileTest, SavingReplacesAnExistingFileWhole) {
    // The old file is longer than the new text, so any leftover bytes would show after "ad=5\n".
    writeText("c.txt", std::string(5000, 'x'));
    parseConfigurationLine(table, "ad=5");
    ASSERT_EQ(saveConfigurationFile(table, path("c.txt"), out, texts), 1);
    const std::string text = readText("c.txt");
    EXPECT_EQ(text.substr(text.find('\n') + 1), "ad=5\n");
    EXPECT_EQ(dirEntries(), std::vector<std::string>{"c.txt"});
}

TEST_F(ConfigFileTest, ALongLineIsNeverTakenForTwoLines) {
    // A macro runs to the end of its line: read whole, the "ad=5" inside it sets nothing.
    writeText("long.txt", "m3=" + std::string(600, 'x') + " ad=5\nas=1\n");
    // The m3 line has 608 characters and is read whole, so the "ad=5" inside it stays part of the
    // macro.
    ASSERT_EQ(loadConfigurationFile(table, path("long.txt"), out, texts), 1);
    EXPECT_EQ(parameterValue(table, "ad"), "");
    EXPECT_EQ(parameterValue(table, "as"), "1");
    // Beyond the line limit the tail is dropped.
    writeText("longer.txt", "rn=1" + std::string(1500, ' ') + "ad=5\r\nas=2");
    // "rn=1" and 1500 spaces push "ad=5" past the line limit, so it is dropped. "as=2" sits on a
    // last line without a line feed and is still applied.
    ASSERT_EQ(loadConfigurationFile(table, path("longer.txt"), out, texts), 1);
    EXPECT_EQ(parameterValue(table, "ad"), "");
    EXPECT_EQ(parameterValue(table, "as"), "2");
}

}  // namespace
