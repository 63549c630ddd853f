/*
 * Tests writeFileAtomically and readWholeFile on real files in a fresh temporary folder: binary
 * contents round-trip, a replaced file keeps its permissions, no temporary file remains, and
 * failures name the path.
 */
#include "atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace vorn::buildtools;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        // The process id keeps concurrent runs out of each other's folders, and the folder is
        // emptied first in case one is left over.
        path = fs::temp_directory_path() / ("vorn_atomic_" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(AtomicFile, WritesReplacesAndKeepsPermissions) {
    TempDir dir;
    std::string target = (dir.path / "image.bin").string();
    std::string error, back;
    // The embedded NUL checks that the length, not a terminator, decides what is written and read.
    ASSERT_TRUE(writeFileAtomically(target, std::string("first\0x", 7), error)) << error;
    ASSERT_TRUE(readWholeFile(target, back, error));
    EXPECT_EQ(back, std::string("first\0x", 7));

    ::chmod(target.c_str(), 0750);
    ASSERT_TRUE(writeFileAtomically(target, "second", error)) << error;
    ASSERT_TRUE(readWholeFile(target, back, error));
    EXPECT_EQ(back, "second");
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    // Only the target is left in the folder: no temporary files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(AtomicFile, FailuresAreReported) {
    TempDir dir;
    std::string error, back;
    // The folder "missing" does not exist, so creating the temporary file fails.
    EXPECT_FALSE(writeFileAtomically((dir.path / "missing" / "x.hex").string(), "x", error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    EXPECT_FALSE(readWholeFile((dir.path / "none").string(), back, error));
    EXPECT_NE(error.find("none"), std::string::npos);
}
