// Whole-file writes: replacing keeps permissions and leaves no temporary file; each failure says
// which step failed; a streamed file appears only when committed.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("vorn_atomic_" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), {})); }
};

std::string readBack(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(AtomicFile, WritesReplacesAndKeepsPermissions) {
    TempDir dir;
    const std::string target = (dir.path / "image.bin").string();
    ASSERT_TRUE(writeFileAtomically(target, std::string("first\0x", 7)).ok);
    EXPECT_EQ(readBack(target), std::string("first\0x", 7));

    ::chmod(target.c_str(), 0750);
    const AtomicWriteResult second = writeFileAtomically(target, "second");
    ASSERT_TRUE(second.ok) << atomicWriteError(target, second);
    EXPECT_EQ(atomicWriteError(target, second), "");
    EXPECT_EQ(readBack(target), "second");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    // Only the target is left in the folder: no temporary files.
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(AtomicFile, FailuresSayWhichStepFailed) {
    TempDir dir;
    // No folder: the temporary file cannot be made.
    const std::string missing = (dir.path / "missing" / "x.hex").string();
    const AtomicWriteResult create = writeFileAtomically(missing, "x");
    EXPECT_FALSE(create.ok);
    EXPECT_TRUE(create.createFailed);
    EXPECT_EQ(atomicWriteError(missing, create), "create " + missing + ": No such file or directory");

    // A folder in the target's place: the file is made but cannot replace it.
    fs::create_directory(dir.path / "sub");
    const std::string folder = (dir.path / "sub").string();
    const AtomicWriteResult replace = writeFileAtomically(folder, "x");
    EXPECT_FALSE(replace.ok);
    EXPECT_FALSE(replace.createFailed);
    EXPECT_EQ(atomicWriteError(folder, replace).rfind("write " + folder + ": ", 0), 0u);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(dir.entries(), 1u);  // sub alone: no temporary file left
}

TEST(AtomicFile, StreamedFileAppearsOnlyWhenCommitted) {
    TempDir dir;
    const std::string target = (dir.path / "out.hex").string();
    ASSERT_TRUE(writeFileAtomically(target, "old").ok);
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(target).ok);
        ASSERT_TRUE(writer.write("new ").ok);
        EXPECT_EQ(readBack(target), "old");
        EXPECT_EQ(dir.entries(), 2u);
    }  // dropped without commit
    EXPECT_EQ(readBack(target), "old");
    EXPECT_EQ(dir.entries(), 1u);

    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(target).ok);
    ASSERT_TRUE(writer.write("new ").ok);
    ASSERT_TRUE(writer.write("contents").ok);
    ASSERT_TRUE(writer.commit().ok);
    EXPECT_EQ(readBack(target), "new contents");
    EXPECT_EQ(dir.entries(), 1u);
    // A committed writer takes no more writes.
    EXPECT_FALSE(writer.write("more").ok);
    EXPECT_FALSE(writer.commit().ok);
}
