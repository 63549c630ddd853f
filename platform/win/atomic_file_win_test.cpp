// Files on Windows: whole-file replacement through ReplaceFileW/MoveFileExW, UTF-8 names reaching
// the system as the same characters, the program's own folder, and data files beside it.
#include "platform/atomic_file.h"
#include "platform/program_files.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Builds the path from UTF-8 bytes through u8string, so the characters are not read in the local
// code page.
fs::path u8(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8Of(const fs::path& p) {
    // Converts back to UTF-8 with forward slashes, the form the file functions under test take.
    const std::u8string s = p.generic_u8string();
    return std::string(s.begin(), s.end());
}

struct TempFolder : ::testing::Test {
    void SetUp() override {
        // A folder name outside ASCII: "Mesures é ü 日本".
        root = fs::temp_directory_path() /
               u8("vorn_files_\xc3\xa9\xc3\xbc_\xe6\x97\xa5\xe6\x9c\xac_" + std::to_string(::GetCurrentProcessId()));
        // The process id in the folder name keeps concurrent runs apart.
        fs::create_directories(root);
    }
    void TearDown() override {
        // The error_code form keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path root;
};

TEST_F(TempFolder, NewAndReplacedFilesAreWhole) {
    const fs::path target = root / u8("r\xc3\xa9glages.ini");
    const std::string path = utf8Of(target);
    // The length constructor keeps the exact bytes. Reading back CRLF unchanged shows that no text
    // translation happens.
    AtomicWriteResult r = writeFileAtomically(path, std::string("first\r\n", 7));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(read(target), "first\r\n");
    // A 300000-byte file then replaces the small one.
    const std::string big(300000, '\x01');
    r = writeFileAtomically(path, big);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(read(target), big);
    // A file open for reading elsewhere (sharing delete, as editors do) is still replaced.
    {
        // The reader shares delete access and stays open during the write; the handle is closed
        // only afterwards.
        HANDLE reader = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
        r = writeFileAtomically(path, "third");
        ::CloseHandle(reader);
    }
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(read(target), "third");
    // No temporary file is left behind.
    int entries = 0;
    // Only the target itself may remain in the folder.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root)) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(TempFolder, StreamedFileAppearsOnlyWhenCommitted) {
    const fs::path target = root / u8("donn\xc3\xa9es.hex");
    const std::string path = utf8Of(target);
    // Counts the folder's entries. While a writer is open, its temporary file is the second entry.
    auto entries = [&] { return std::distance(fs::directory_iterator(root), {}); };
    ASSERT_TRUE(writeFileAtomically(path, "old").ok);
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(path).ok);
        ASSERT_TRUE(writer.write("new ").ok);
        EXPECT_EQ(read(target), "old");
        EXPECT_EQ(entries(), 2);
    }  // dropped without commit: the temporary file goes, the old file stays
    EXPECT_EQ(read(target), "old");
    EXPECT_EQ(entries(), 1);

    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(path).ok);
    ASSERT_TRUE(writer.write("new\n").ok);
    ASSERT_TRUE(writer.write(std::string("\0\x1a", 2)).ok);
    ASSERT_TRUE(writer.commit().ok);
    EXPECT_EQ(read(target), std::string("new\n\0\x1a", 6));  // bytes as given, no CR added
    EXPECT_EQ(entries(), 1);
    // After commit the writer has no open file, so both further calls fail.
    EXPECT_FALSE(writer.write("more").ok);
    EXPECT_FALSE(writer.commit().ok);
}

TEST_F(TempFolder, MissingFolderAndAFolderAsTargetFail) {
    // The temporary file cannot be created in a missing folder, so createFailed is set and the
    // error is ENOENT.
    AtomicWriteResult r = writeFileAtomically(utf8Of(root / "missing" / "x.txt"), "x");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.createFailed);
    EXPECT_EQ(r.error, ENOENT);
    fs::create_directories(root / "sub");
    // With a folder as the target, the temporary file is created but cannot be put in place. The
    // folder stays, and the temporary file is removed.
    r = writeFileAtomically(utf8Of(root / "sub"), "x");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.createFailed);
    EXPECT_TRUE(fs::is_directory(root / "sub"));
    EXPECT_EQ(std::distance(fs::directory_iterator(root), {}), 1);  // no temporary file left
}

TEST_F(TempFolder, DataFilesAreFoundInFoldersWithUtf8Names) {
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share" / "vornlog");
    const std::string bin = utf8Of(root / "bin");
    // With no copy anywhere, the program-folder path is returned. A copy under ../share/vornlog is
    // found next, and a copy in the program folder wins over it.
    EXPECT_EQ(findDataFile(bin, "ainputs.txt"), bin + "/ainputs.txt");
    std::ofstream(root / "share" / "vornlog" / "ainputs.txt") << "x\n";
    EXPECT_EQ(findDataFile(bin, "ainputs.txt"), bin + "/../share/vornlog/ainputs.txt");
    std::ofstream(root / "bin" / "ainputs.txt") << "x\n";
    EXPECT_EQ(findDataFile(bin, "ainputs.txt"), bin + "/ainputs.txt");
}

TEST(ProgramFolderWin, IsTheFolderOfThisProgramWithForwardSlashes) {
    const std::string folder = executableFolder();
    EXPECT_EQ(folder.find('\\'), std::string::npos) << folder;
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // fs::equivalent compares the actual files, so differences in case or separators between the
    // two spellings do not matter.
    EXPECT_TRUE(fs::equivalent(u8(folder), fs::path(self).parent_path()));
}

}  // namespace
