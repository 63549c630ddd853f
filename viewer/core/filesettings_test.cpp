/*
 * Tests SettingsStore and the settings-text functions in a scratch folder: each store keeps its
 * ini file in that folder and takes "data" under it as the data folder. A test applies a data path
 * before saving it, because saveFile writes only the settings of the path applied last, then
 * compares the file's exact bytes or the columns read back. The cases cover a round trip,
 * full-path section names and the recent list, clamping of stored values, names and paths that
 * hold separators or line ends, and a failed write that must leave the old file.
 */
#include "filesettings.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_files.h"

using namespace vorn::viewer;
using namespace vorn::viewer::testing;

namespace {

// Only the field index, name and decimals are set; every other member keeps its ColumnRecord
// default, as after a discovery.
ColumnRecord column(int field, const std::string& name, int decimals) {
    ColumnRecord c;
    c.fieldIndex = field;
    c.name = name;
    c.decimals = decimals;
    return c;
}

// The two columns of "2008:03:05 14:07:09;temp=;21.5;hum=;40" as discovery makes them.
ColumnList discovered() { return {column(2, "temp", 1), column(4, "hum", 0)}; }

// Reads the file as bytes, so the expected texts check every line end exactly.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SettingsTest : public ::testing::Test {
protected:
    std::string data() const { return dir_.path() + "/data"; }
    std::string ini() const { return dir_.file("vorndata.ini"); }
    // The data folder must exist, or no path in it would count as lying in the data folder.
    SettingsStore store() const {
        std::filesystem::create_directories(data());
        return SettingsStore(ini(), "vorndata", data());
    }
    ScratchDir dir_;
};

}  // namespace

TEST_F(SettingsTest, SectionRoundTrip) {
    SettingsStore s = store();
    const std::string path = data() + "/log.adc";
    ColumnList cols = discovered();
    PlotOptions o;
    // Applying records the path, and only then may saveFile write its section.
    s.apply(path, cols, o);  // nothing stored yet
    cols[0].colour = 1;
    cols[0].low = -5;
    cols[0].high = 35;
    cols[1].colour = 2;
    cols[1].low = 0;
    cols[1].high = 100;
    cols[1].gridStyle = 1;
    o.vlines = 3;
    std::string error;
    ASSERT_TRUE(s.saveFile(path, cols, o, false, error)) << error;
    // The file lies in the data folder, so its section uses the bare name. Lows and highs follow
    // the column's decimals (one gives "-5.0", none gives "100"), and options left at their
    // defaults get no line.
    EXPECT_EQ(slurp(ini()), "[log.adc]\ncol2,temp,1,1,-5.0,35.0,0\ncol4,hum,2,1,0,100,1\nvlines=3\n");

    ColumnList again = discovered();
    PlotOptions o2;
    s.apply(path, again, o2);
    EXPECT_EQ(again[0].low, -5);
    EXPECT_EQ(again[0].high, 35);
    EXPECT_EQ(again[1].colour, 2);
    EXPECT_EQ(again[1].gridStyle, 1);
    EXPECT_EQ(o2.vlines, 3);
    // Equal texts show that the round trip lost nothing the text carries.
    EXPECT_EQ(settingsText(again, o2), settingsText(cols, o));

    // Headers match in any case and with either slash; a rewrite replaces the section.
    std::string text;
    // "[A\\B.ADC]" matches "a/b.adc" because case and slash are folded. The section text leaves
    // out its header and stops at the next header.
    EXPECT_TRUE(findSection("[A\\B.ADC]\ny1y=1\n[x]\n", "a/b.adc", text));
    EXPECT_EQ(text, "y1y=1\n");
    // The section is rewritten whole, so the vlines line from the earlier save is gone.
    ASSERT_TRUE(s.saveFile(path, cols, PlotOptions{}, false, error));
    EXPECT_EQ(slurp(ini()), "[log.adc]\ncol2,temp,1,1,-5.0,35.0,0\ncol4,hum,2,1,0,100,1\n");

    // An erased section shows the discovered defaults, not the default section.
    ASSERT_TRUE(s.saveDefault(cols, o, false, error));
    // The erase flag writes an empty section. Its presence alone stops apply from falling back to
    // the default section, so vlines stays 0.
    ASSERT_TRUE(s.saveFile(path, cols, o, true, error));
    ColumnList fresh = discovered();
    PlotOptions o3;
    s.apply(path, fresh, o3);
    EXPECT_EQ(fresh[0].colour, 1);
    EXPECT_EQ(o3.vlines, 0);
    // Another file without a section takes the default.
    ColumnList other = discovered();
    // new.adc has no section, so the default saved just before applies (hum high 100, vlines 3).
    s.apply(data() + "/new.adc", other, o3);
    EXPECT_EQ(other[1].high, 100);
    EXPECT_EQ(o3.vlines, 3);
}

TEST_F(SettingsTest, OtherFolderFullPathAndRecentFiles) {
    SettingsStore s = store();
    std::string error;
    // This path lies outside the data folder, so its section is named by the full path, here over
    // 99 characters.
    const std::string far = dir_.path() + "/elsewhere/" + std::string(120, 'x') + ".adc";  // longer than 99
    ColumnList cols = discovered();
    PlotOptions o;
    s.apply(far, cols, o);
    ASSERT_TRUE(s.saveFile(far, cols, o, false, error));
    // far.size() + 3 covers '[', the path, ']' and the newline.
    EXPECT_EQ(slurp(ini()).substr(0, far.size() + 3), "[" + far + "]\n");
    EXPECT_EQ(s.recentFiles(), std::vector<std::string>{far});
    EXPECT_EQ(s.recentPath(far), far);

    // Nine files in turn: the last eight, newest first; the window size and default are no file.
    ASSERT_TRUE(s.saveWindowSize(800, 500, error));
    // Nine files each get a section; the recent list keeps the eight newest, so f1 drops out and
    // f9 comes first.
    for (int i = 1; i <= 9; ++i) {
        const std::string p = data() + "/f" + std::to_string(i) + ".adc";
        s.apply(p, cols, o);
        ASSERT_TRUE(s.saveFile(p, cols, o, false, error));
    }
    ASSERT_TRUE(s.saveDefault(cols, o, false, error));
    const std::vector<std::string> recent = s.recentFiles();
    ASSERT_EQ(recent.size(), 8u);
    EXPECT_EQ(recent.front(), "f9.adc");
    EXPECT_EQ(recent.back(), "f2.adc");
    EXPECT_EQ(s.recentPath("f9.adc"), data() + "/f9.adc");
    // loadWindowSize overwrites the values passed in only when the stored ones are within bounds;
    // here 800 and 500 replace 674 and 480.
    int w = 674, h = 480;
    s.loadWindowSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 500);
    // "[vorndata]\n" is 11 characters; sections written later do not push it from the front.
    EXPECT_EQ(slurp(ini()).substr(0, 11), "[vorndata]\n") << "the window size stays in front";
}

TEST_F(SettingsTest, ValuesFromTheFileAreClamped) {
    struct Case {
        const char* line;
        int colour, lineStyle, gridStyle;
        double low, high;
    };
    const Case cases[] = {
        {"col2,t,99,12,1e12,-1e12,9", 15, 9, 5, 21474836, -21474836},
        {"col2,t,-3,-1,x,y,-2", 0, 0, 0, 0, 0},  // low and high only when numbers
        {"col2,t,7,6,1.5,2.5,4", 7, 6, 4, 1.5, 2.5},
    };
    for (const Case& c : cases) {
        ColumnList cols = discovered();
        PlotOptions o;
        applySettingsText(std::string(c.line) + "\n", cols, o);
        EXPECT_EQ(cols[0].colour, c.colour) << c.line;
        EXPECT_EQ(cols[0].lineStyle, c.lineStyle) << c.line;
        EXPECT_EQ(cols[0].gridStyle, c.gridStyle) << c.line;
        EXPECT_EQ(cols[0].low, c.low) << c.line;
        EXPECT_EQ(cols[0].high, c.high) << c.line;
    }
    struct Option {
        const char* line;
        int y1y, vlines, background;
    };
    // In-range options (1, 5, 15) are taken. Out-of-range ones (y1y 2, vlines 7, background 16, or
    // any negative) leave 0.
    const Option options[] = {
        {"y1y=1\nvlines=5\nbackground=15\n", 1, 5, 15},
        {"y1y=2\nvlines=7\nbackground=16\n", 0, 0, 0},
        {"vlines=-1\nbackground=-5\n", 0, 0, 0},
    };
    for (const Option& c : options) {
        ColumnList cols = discovered();
        PlotOptions o;
        applySettingsText(c.line, cols, o);
        EXPECT_EQ(o.y1y, c.y1y) << c.line;
        EXPECT_EQ(o.vlines, c.vlines) << c.line;
        EXPECT_EQ(o.background, c.background) << c.line;
    }
}

TEST_F(SettingsTest, NamesAndPathsNeverBreakTheFile) {
    SettingsStore s = store();
    std::string error;
    const std::string path = data() + "/log.adc";
    ColumnList cols = discovered();
    PlotOptions o;
    s.apply(path, cols, o);
    cols[0].name = "a,b\nc";
    ASSERT_TRUE(s.saveFile(path, cols, o, false, error));
    ColumnList again = discovered();
    s.apply(path, again, o);
    // The comma and the newline become '_', so the column line keeps its seven fields.
    EXPECT_EQ(again[0].name, "a_b_c");
    EXPECT_EQ(again[1].name, "hum") << "the next column line is intact";

    // A path with a line end gets no section.
    const std::string before = slurp(ini());
    // The path holds line ends and a fake header. saveFile still reports success but writes
    // nothing, so the file stays byte for byte the same.
    const std::string odd = data() + "/x\n[vorndata]\nwidth=9999.adc";
    s.apply(odd, cols, o);
    ASSERT_TRUE(s.saveFile(odd, cols, o, false, error));
    EXPECT_EQ(slurp(ini()), before);
}

TEST_F(SettingsTest, LeavingAFileSavesOnlyItsOwnSettings) {
    SettingsStore s = store();
    std::string error;
    ColumnList cols = discovered();
    PlotOptions o;
    s.apply(data() + "/log.adc", cols, o);
    // The other file of the same bare name was never applied: nothing is saved under it.
    ASSERT_TRUE(s.saveFile(dir_.path() + "/other/log.adc", cols, o, false, error));
    EXPECT_FALSE(std::filesystem::exists(ini()));
    ASSERT_TRUE(s.saveFile(data() + "/log.adc", cols, o, false, error));
    EXPECT_TRUE(std::filesystem::exists(ini()));
}

TEST_F(SettingsTest, AFailedSaveKeepsTheOldFile) {
    SettingsStore s = store();
    const std::string old = "[log.adc]\ncol2,temp,3,1,0.0,9.0,0\n";
    { std::ofstream(ini(), std::ios::binary) << old; }
    ColumnList cols = discovered();
    PlotOptions o;
    s.apply(data() + "/log.adc", cols, o);
    cols[0].colour = 5;

    // A read-only folder; a process that may write anyway (root) gets a file size limit instead.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
    const std::string probe = dir_.file("probe");
    const bool writable = std::ofstream(probe).good();
    std::filesystem::remove(probe);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of ending the
    // process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (writable) {
        rlimit small = saved;
        // An 8-byte limit is smaller than any section text, so the write must fail.
        small.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    std::string error;
    const bool ok = s.saveFile(data() + "/log.adc", cols, o, false, error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ::chmod(dir_.path().c_str(), 0755);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("erreur ecriture"), std::string::npos) << error;
    EXPECT_EQ(slurp(ini()), old);
    // Only the old ini file and the data folder remain; a failed write leaves no other file
    // behind.
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_TRUE(e.path().filename() == "vorndata.ini" || e.path().filename() == "data") << e.path();
}
