/*
 * Tests the settings table against a real file in a fresh folder for each test. Loading drops
 * unknown keys and splits each line at its first '='. Saving writes only values that differ from
 * their defaults, settingSet cuts long values and line breaks, and a failed save or load is
 * reported. The last test checks the flag, window size and start-up baud helpers without a file.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// SetUp gives each test its own folder and file path, and TearDown removes the folder together
// with the file.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name make the folder unique, so tests running at the same
        // time never read each other's file.
        dir = fs::temp_directory_path() / ("vorn_settings_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        path = (dir / "VornTerm.ini").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode keeps "\r\n" as written, so the loader's CR handling is exercised.
    void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string read() {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
    std::string path;
};

TEST_F(SettingsFile, LoadTakesKnownKeysOnly) {
    // "baud" and "LANGUAGE" differ in case from the table keys, "noequals" has no '=', and "Baud="
    // leaves Baud at its empty default.
    write("language=french\r\nbaud=9600\nLANGUAGE=d\nnoequals\nCOM=/dev/pts/7\nBaud=\nphone=1 2=3\n");
    Settings s = settingsMake(path);
    ASSERT_EQ(settingsLoad(s), 1);
    const SettingsCopies c = settingsTakeCopies(s);
    EXPECT_EQ(c.language, 'f');  // only the first letter counts
    EXPECT_EQ(c.comText, "/dev/pts/7");
    EXPECT_EQ(c.baudText, "");        // "baud" is another key
    EXPECT_EQ(c.phoneText, "1 2=3");  // split at the first '='
    EXPECT_EQ(settingGet(s, "baud", "none"), "none");
    EXPECT_EQ(settingGet(s, "fontfix"), "courier new");
    ASSERT_EQ(settingsSave(s, std::cerr), 1);
    // Saving drops the unknown keys and writes in table order: language, then COM, then phone.
    EXPECT_EQ(read(), "language=french\nCOM=/dev/pts/7\nphone=1 2=3\n");  // unknown keys are gone
}

TEST_F(SettingsFile, AllDefaultsSaveAnEmptyFile) {
    write("debug=1\n");
    Settings s = settingsMake(path);
    settingsLoad(s);
    // Default copies hold empty texts, 'e' and log mode 0, which all match the table defaults.
    settingsPutCopies(s, SettingsCopies{});
    // debug came from the file as "1"; clearing it returns the last changed value to its default.
    settingSet(s, "debug", "");
    ASSERT_EQ(settingsSave(s, std::cerr), 1);
    EXPECT_EQ(read(), "");
    // No temporary file may remain after a successful save.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(SettingsFile, UploadChoiceMadeWhileRunningIsSaved) {
    // The Upload tab writes Upload115200 into the table; saving the copies must not undo it.
    Settings s = settingsMake(path);
    settingsLoad(s);
    const SettingsCopies copies = settingsTakeCopies(s);
    settingSet(s, "Upload115200", "0");
    // Copies taken before the change must leave Upload115200 at "0", because the copies do not
    // include it.
    settingsPutCopies(s, copies);
    ASSERT_EQ(settingsSave(s, std::cerr), 1);
    EXPECT_EQ(read(), "Upload115200=0\n");
}

TEST_F(SettingsFile, LongValueSurvivesRestarts) {
    const std::string value(499, 'v');
    Settings s = settingsMake(path);
    // The value is cut to its first 499 characters, so "cut" never reaches the file.
    settingSet(s, "CompileEnv1", value + "cut");
    for (int restart = 0; restart < 3; ++restart) {
        ASSERT_EQ(settingsSave(s, std::cerr), 1);
        // Each round makes a new table and loads the file, as a restart would.
        s = settingsMake(path);
        ASSERT_EQ(settingsLoad(s), 1);
        ASSERT_EQ(settingGet(s, "CompileEnv1"), value);
    }
}

TEST_F(SettingsFile, LineBreakInValueIsNeverWritten) {
    Settings s = settingsMake(path);
    // The value is cut at the newline, so "COM=evil" never becomes a line of its own, and the call
    // still returns 1.
    EXPECT_EQ(settingSet(s, "phone", "123\nCOM=evil"), 1);
    EXPECT_EQ(settingSet(s, "nosuch", "x"), 0);
    settingsSave(s, std::cerr);
    EXPECT_EQ(read(), "phone=123\n");
}

TEST_F(SettingsFile, FailedSaveIsReported) {
    // The folder "missing" does not exist, so the temporary file cannot be created.
    Settings s = settingsMake((dir / "missing" / "VornTerm.ini").string());
    settingSet(s, "debug", "1");
    std::ostringstream err;
    EXPECT_EQ(settingsSave(s, err), 0);
    EXPECT_NE(err.str().find("cannot write settings"), std::string::npos);
    Settings absent = settingsMake((dir / "none.ini").string());
    // A missing file fails to load but leaves every key at its default.
    EXPECT_EQ(settingsLoad(absent), 0);
    EXPECT_EQ(settingGet(absent, "language"), "e");
}

TEST(Settings, FlagsWindowSizeAndBaud) {
    Settings s = settingsMake();
    // Only "" and "0" turn the flag off.
    for (auto [value, on] : {std::pair{"", false}, {"0", false}, {"1", true}, {"x", true}}) {
        settingSet(s, "debug", value);
        EXPECT_EQ(debugFlag(s), on) << value;
    }
    struct Size {
        const char* w;
        const char* h;
        int ew;
        int eh;
    };
    // Sizes out of range or non-numeric fall back to 700 or 675, while 200 and 2000 are kept. The
    // leading blanks of "  800" are skipped.
    for (const Size& c : {Size{"150", "", 700, 675}, Size{"2500", "2001", 700, 675}, Size{"700", "200", 700, 200},
                          Size{"2000", "abc", 2000, 675}, Size{"  800", "199", 800, 675}}) {
        settingSet(s, "WindowWidth", c.w);
        settingSet(s, "WindowHeight", c.h);
        EXPECT_EQ(windowSizeFromSettings(s), std::make_pair(c.ew, c.eh)) << c.w << " " << c.h;
    }
    EXPECT_EQ(startupBaudText("", 'S'), "115200");
    EXPECT_EQ(startupBaudText("", 'E'), "9600");
    EXPECT_EQ(startupBaudText("", 'F'), "9600");
    EXPECT_EQ(startupBaudText("38400", 'S'), "38400");
}

}  // namespace
