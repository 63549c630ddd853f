/*
 * Checks that a second atomic write replaces the first. Checks that each failure gives its own
 * WriteResult and leaves no stray file behind.
 */
#include "atomic_file.h"
#include "bmp_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace glyph {
namespace {

TEST(AtomicFile, ReplacesTheTargetAndLeavesNoTemporaryOnFailure)
{
    const std::string dir = testing::makeTempDir();
    const std::string path = dir + "/out.c";
    ASSERT_EQ(writeFileAtomically(path, "first"), WriteResult::Ok);
    ASSERT_EQ(writeFileAtomically(path, "second"), WriteResult::Ok);
    EXPECT_EQ(testing::readBinaryFile(path), "second");

    std::filesystem::create_directory(dir + "/sub");
    // A folder as the target must give WriteFailed; a missing parent folder must give OpenFailed.
    EXPECT_EQ(writeFileAtomically(dir + "/sub", "x"), WriteResult::WriteFailed);
    EXPECT_EQ(writeFileAtomically(dir + "/none/out.c", "x"), WriteResult::OpenFailed);
    // Only out.c and sub remain, so neither failed write left a temporary file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2); // out.c and sub
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace glyph
