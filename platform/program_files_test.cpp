// Data files beside the program or in the installed share folder; --help and --version; the
// group owning a device node.
#include "platform/device_group.h"
#include "platform/program_files.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The fixture builds an installed-style tree, ROOT/bin and ROOT/share/vornlog, under a fresh
// temporary folder. TearDown removes the folder again.
struct InstalledTree : ::testing::Test {
    void SetUp() override {
        char pattern[] = "/tmp/vorn_files_XXXXXX";
        // mkdtemp replaces the X's in place, so pattern then names the created folder.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "bin");
        fs::create_directories(root / "share" / "vornlog");
    }
    void TearDown() override { fs::remove_all(root); }
    // The content does not matter, only that a regular file exists at path.
    void put(const fs::path& path) { std::ofstream(path) << "x\n"; }
    fs::path root;
};

TEST_F(InstalledTree, BesideTheProgramComesFirstThenTheShareFolderThenTheProgramFolderIsNamed) {
    const std::string bin = (root / "bin").string();
    const std::string beside = bin + "/ainputs.txt";
    const std::string shared = bin + "/../share/vornlog/ainputs.txt";
    EXPECT_EQ(dataFileCandidates(bin, "ainputs.txt"), (std::vector<std::string>{beside, shared}));
    // A trailing slash on the program folder gives the same first candidate.
    EXPECT_EQ(dataFileCandidates(bin + "/", "ainputs.txt").front(), beside);

    // The three lookups trace the order: with no file the result is the first candidate, with only
    // the shared copy it is the share path, and once both exist the copy beside the program wins.
    EXPECT_EQ(findDataFile(bin, "ainputs.txt"), beside);  // none: where it is looked for first
    put(root / "share" / "vornlog" / "ainputs.txt");
    EXPECT_EQ(findDataFile(bin, "ainputs.txt"), shared);
    put(root / "bin" / "ainputs.txt");
    EXPECT_EQ(findDataFile(bin, "ainputs.txt"), beside);
    // A folder of that name is not the file.
    fs::create_directories(root / "bin" / "other.txt");
    put(root / "share" / "vornlog" / "other.txt");
    // A folder named other.txt beside the program is passed over, because findDataFile accepts
    // only regular files, so the shared copy is found.
    EXPECT_EQ(findDataFile(bin, "other.txt"), bin + "/../share/vornlog/other.txt");
}

TEST(ProgramFiles, ExecutableFolderIsTheFolderOfThisTest) {
    // The expected folder is computed independently from the same /proc link, as its parent path.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(executableFolder(), self.parent_path().string());
}

TEST(ProgramFiles, HelpAndVersionAnswerOnlyAsTheFirstWord) {
    struct Case {
        std::vector<std::string> args;
        int handled;
        std::string out;
    };
    const std::string version = std::string("tool ") + suiteVersion() + "\n";
    // The cases cover a full path in args[0] with extra words after "--version", help text that
    // gets its newline added, a missing argument, "--help" as the second word, and a single-dash
    // spelling. Only the first word counts.
    const Case cases[] = {
        {{"tool", "--version"}, 1, version},      {{"/usr/bin/tool", "--version", "x"}, 1, version},
        {{"tool", "--help"}, 1, "usage: tool\n"}, {{"tool"}, 0, ""},
        {{"tool", "file", "--help"}, 0, ""},      {{"tool", "-version"}, 0, ""},
    };
    for (const Case& c : cases) {
        char* text = nullptr;
        std::size_t size = 0;
        // open_memstream collects the output in memory. fclose flushes it so text and size hold
        // everything written before they are compared.
        std::FILE* out = ::open_memstream(&text, &size);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(answerInfoOption(c.args, "tool", "usage: tool", out), c.handled) << c.args.back();
        std::fclose(out);
        EXPECT_EQ(std::string(text, size), c.out) << c.args.back();
        std::free(text);
    }
    EXPECT_STRNE(suiteVersion(), "0");  // the build sets it
}

TEST_F(InstalledTree, DeviceGroupIsTheNameOfTheNodesGroup) {
    const fs::path file = root / "node";
    put(file);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The expected name comes from getgrgid, or from the number as text when the group has no
    // entry, matching deviceGroupName's fallback.
    const struct group* g = ::getgrgid(st.st_gid);
    EXPECT_EQ(deviceGroupName(file.string()), g ? std::string(g->gr_name) : std::to_string(st.st_gid));
    // A node that does not exist cannot be examined, so the result is the empty string rather than
    // a number.
    EXPECT_EQ(deviceGroupName((root / "missing").string()), "");
}

}  // namespace
