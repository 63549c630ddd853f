// Windows: files mapped read-only under UTF-8 names, and this process's environment read as UTF-8
// entries (what chipmake hands on to avr-gcc).
#include "platform/environment.h"
#include "platform/mapped_file.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The path is built from `std::u8string`, so the bytes are read as UTF-8 rather than in the ANSI
// code page.
fs::path u8(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8Of(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

struct MappedFileWin : ::testing::Test {
    void SetUp() override {
        // The folder name holds non-ASCII characters and the process id, so parallel runs do not
        // share a folder.
        root =
            fs::temp_directory_path() / u8("vorn_map_\xc3\xa9\xe6\x97\xa5_" + std::to_string(::GetCurrentProcessId()));
        fs::create_directories(root);
    }
    void TearDown() override {
        std::error_code ec;
        // The `error_code` form keeps `TearDown` from throwing when removal fails.
        fs::remove_all(root, ec);
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = root / u8(name);
        // Binary mode writes the bytes exactly as given.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path root;
};

TEST_F(MappedFileWin, MapsTheWholeFileUnderAUtf8Name) {
    static const char raw[] = "\x7f"
                              "ELF\r\n\0\x1a tail";  // no line-end or end-of-file translation
    // `sizeof raw - 1` drops only the literal's terminator; the embedded zero stays in the data.
    const std::string bytes(raw, sizeof raw - 1);
    const fs::path p = write("image \xc3\xbc.elf", bytes);
    FileView view;
    std::string error;
    ASSERT_TRUE(mapFileReadOnly(utf8Of(p), view, error)) << error;
    EXPECT_EQ(std::string(static_cast<const char*>(view.address), view.size), bytes);
    // While mapped, the file can still be opened by others.
    std::ifstream again(p, std::ios::binary);
    EXPECT_TRUE(again.good());
    unmapFile(view);
    EXPECT_EQ(view.address, nullptr);
}

TEST_F(MappedFileWin, EmptyMissingAndFolder) {
    FileView view;
    std::string error;
    // An empty file maps successfully to a null address and size 0.
    ASSERT_TRUE(mapFileReadOnly(utf8Of(write("empty.elf", "")), view, error)) << error;
    EXPECT_EQ(view.size, 0u);
    EXPECT_EQ(view.address, nullptr);

    const std::string missing = utf8Of(root / "none.elf");
    EXPECT_FALSE(mapFileReadOnly(missing, view, error));
    // The message must begin with "open", the path and ": ", followed by the system's error text.
    EXPECT_EQ(error.rfind("open " + missing + ": ", 0), 0u) << error;

    // A folder is refused, with a message that still begins with "open ".
    EXPECT_FALSE(mapFileReadOnly(utf8Of(root), view, error));
    EXPECT_EQ(error.rfind("open ", 0), 0u) << error;
}

TEST(EnvironmentWin, EntriesAreUtf8AndLeaveOutDriveFolders) {
    // "Mesures é 日本" set through the UTF-16 call must come back as the same UTF-8.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"VORN_ENV_PROBE", L"Mesures \u00e9 \u65e5\u672c"));
    const std::vector<std::string> entries = environmentEntries();
    ::SetEnvironmentVariableW(L"VORN_ENV_PROBE", nullptr);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "VORN_ENV_PROBE=Mesures \xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"),
              entries.end());
    // No entry may begin with '=', so the hidden per-drive entries are left out.
    for (const std::string& e : entries) EXPECT_NE(e.front(), '=') << e;
}

}  // namespace
