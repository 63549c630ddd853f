/*
 * Tests readWholeFile by reading back a file written with writeFileAtomically, and checks that a
 * missing file fails with its path in the message.
 */
#include "whole_file.h"

#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vorn::buildtools;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("vorn_whole_" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(WholeFile, ReadsBackWhatWasWritten) {
    TempDir dir;
    std::string target = (dir.path / "image.bin").string();
    std::string error, back;
    // The embedded NUL makes sure the byte count, not a terminator, decides what comes back.
    ASSERT_TRUE(writeFileAtomically(target, std::string("first\0x", 7)).ok);
    ASSERT_TRUE(readWholeFile(target, back, error));
    EXPECT_EQ(back, std::string("first\0x", 7));
}

TEST(WholeFile, FailuresAreReported) {
    TempDir dir;
    std::string error, back;
    // "none" was never created, so opening it fails.
    EXPECT_FALSE(readWholeFile((dir.path / "none").string(), back, error));
    EXPECT_NE(error.find("none"), std::string::npos);
}
