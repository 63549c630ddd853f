// Phone text: the modem's number, the gateway's address and port, the phone book's lines and file.
#include "online/phone_book.h"
#include "online/phone_text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(PhoneNumber, FirstWordOfFourDigits) {
    struct Case {
        const char* text;
        const char* number;  // nullptr: nothing is dialled
    } cases[] = {
        {"0123456789 office", "0123456789"},
        {"tel 123 4567", "4567"},
        {"abc", nullptr},
        {"", nullptr},
        {"123 12a 999", nullptr},
        {"x1234 5678", "5678"},    // a word starts after a blank only
        {"1234-567 lab", "1234"},  // the number ends at the first non-digit
        {"  0049891234", "0049891234"},
    };
    // A case with a number must return exactly that text, and a nullptr case must return nothing.
    for (const auto& c : cases) {
        auto got = phoneNumberExtract(c.text);
        if (c.number) {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(*got, c.number) << c.text;
        } else {
            EXPECT_FALSE(got.has_value()) << c.text;
        }
    }
    // A run of 150 digits comes back cut to 100 characters.
    EXPECT_EQ(phoneNumberExtract(std::string(150, '7'))->size(), 100u);
}

TEST(PhoneAddress, DottedNumbersAndHostNames) {
    struct Case {
        const char* text;
        const char* host;  // nullptr: the format error
        int port;
    } cases[] = {
        {"192.168.0.1 1470 office", "192.168.0.1", 1470},
        {"192.168.0.1:1470", "192.168.0.1", 1470},
        {"  10.0.0.2 80", "10.0.0.2", 80},
        {"192.168.0.1", nullptr, 0},
        {"192.168.0.1 ", nullptr, 0},
        {"127.0.0.1 70000", nullptr, 0},  // beyond 65535: no wrapped port (4464)
        {"127.0.0.1 0", nullptr, 0},
        {"127.0.0.1 65535", "127.0.0.1", 65535},
        {"127.0.0.1 65536", nullptr, 0},
        {"127.0.0.1 99999999999999999999", nullptr, 0},
        {"localhost 1470", "localhost", 1470},
        {"gw-3.example.net:23 lab", "gw-3.example.net", 23},
        {"office", nullptr, 0},
        {"#1 1470", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const auto& c : cases) {
        auto got = phoneAddressParse(c.text);
        if (c.host) {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(got->host, c.host) << c.text;
            EXPECT_EQ(got->port, c.port) << c.text;
        } else {
            // On an unexpected success the parsed host is printed, to show what was read.
            EXPECT_FALSE(got.has_value()) << c.text << " -> " << (got ? got->host : "");
        }
    }
}

TEST(PhoneBook, LinesBecomeEntries) {
    struct Case {
        const char* file;
        std::vector<std::string> entries;
    } cases[] = {
        {"# phonenumber comment\n# ip-number port comment\n", {}},
        {"   # only a comment\n\n \t \n", {}},
        {"0123\tlab # x\n", {"0123 lab "}},
        {"  192.168.0.1 1470 gw\r\n0456\n", {"  192.168.0.1 1470 gw", "0456"}},
        {"last line without newline", {"last line without newline"}},
    };
    // Entries compare as whole vectors, so order, leading blanks and trailing blanks all matter.
    for (const auto& c : cases) EXPECT_EQ(phoneBookEntries(c.file), c.entries) << c.file;
}

TEST(PhoneBook, SelectionPrefersThePhoneText) {
    std::vector<std::string> entries = {"0123 lab", "192.168.0.1 1470 gw"};
    EXPECT_EQ(phoneListSelection(entries, "192.168.0.1 1470"), 1);
    EXPECT_EQ(phoneListSelection(entries, "not listed"), 0);
    // An empty list gives -1 whatever the phone text is.
    EXPECT_EQ(phoneListSelection({}, "x"), -1);
}

TEST(PhoneBook, ProgramFolderOfPaths) {
    EXPECT_EQ(programFolderOf("/opt/vornlog/VornTerm"), "/opt/vornlog");
    EXPECT_EQ(programFolderOf("C:\\vorn\\VornTerm.exe"), "C:/vorn");
    // A path without '/' or '\' is expected to yield its drive prefix "C:".
    EXPECT_EQ(programFolderOf("C:VornTerm.exe"), "C:");
}

// The phone book's path as the core makes it: the folder, '/', the file name (Windows accepts it).
std::string inFolder(const fs::path& folder) { return folder.string() + "/phonebook.txt"; }

struct PhoneBookFolders : ::testing::Test {
    void SetUp() override {
        // The process id in the folder name keeps test processes running at the same time apart.
        root = fs::temp_directory_path() / ("phonebook_test_" + std::to_string(::getpid()));
        // Clears anything left by an earlier run with the same id, so each test starts from an
        // empty folder.
        fs::remove_all(root);
        program = root / "bin";
        // The configuration folder is not created here, so phoneBookEnsure has to make it when it
        // falls back to it.
        config = root / "config" / "VornLog";
        fs::create_directories(program);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root, program, config;
};

TEST_F(PhoneBookFolders, CreatedInTheProgramFolderWhenWritable) {
    std::string error;
    // The program folder exists and is empty, so the file is made there.
    std::string path = phoneBookEnsure(program.string(), config.string(), &error);
    EXPECT_EQ(path, inFolder(program));
    // A newly made file holds exactly the two header lines.
    EXPECT_EQ(phoneBookRead(path), kPhoneBookHeader);
    // After creation, phoneBookPath finds the program folder's file.
    EXPECT_EQ(phoneBookPath(program.string(), config.string()), path);
}

TEST_F(PhoneBookFolders, UnwritableProgramFolderFallsBackToTheConfigurationFolder) {
    // A program folder where no file can be made (here: it does not exist, which holds for root too).
    const fs::path missing = root / "no-such-folder";
    std::string error;
    // The program folder was never created, so no file can be made there and the configuration
    // folder is used.
    std::string path = phoneBookEnsure(missing.string(), config.string(), &error);
    EXPECT_EQ(path, inFolder(config)) << error;
    EXPECT_EQ(phoneBookRead(path), kPhoneBookHeader);
    EXPECT_EQ(phoneBookPath(missing.string(), config.string()), path);
    // Neither folder usable (the configuration folder's parent is a file): empty, and the error
    // names each path tried.
    const fs::path blocked = root / "blocked";
    // A plain file named "blocked" means blocked/VornLog cannot be made as a folder.
    std::ofstream(blocked) << "x";
    // Both folders fail in this call. The same error string from the call above is passed again,
    // and both paths are then searched for in it.
    path = phoneBookEnsure(missing.string(), (blocked / "VornLog").string(), &error);
    EXPECT_EQ(path, "");
    EXPECT_NE(error.find(inFolder(missing)), std::string::npos) << error;
    EXPECT_NE(error.find(inFolder(blocked / "VornLog")), std::string::npos) << error;
}

TEST_F(PhoneBookFolders, ProgramFolderFileWinsOverTheConfigurationFolder) {
    fs::create_directories(config);
    std::ofstream(config / "phonebook.txt", std::ios::binary) << "0999 config\n";
    // Only the configuration folder has a file so far, so that file is the one to read.
    EXPECT_EQ(phoneBookPath(program.string(), config.string()), inFolder(config));
    std::ofstream(program / "phonebook.txt", std::ios::binary) << "0111 program\n";
    // Once both folders have a file, the program folder's file wins.
    EXPECT_EQ(phoneBookPath(program.string(), config.string()), inFolder(program));
    std::string error;
    // An existing file is kept and not overwritten with the header, as the read below checks.
    EXPECT_EQ(phoneBookEnsure(program.string(), config.string(), &error), inFolder(program));
    EXPECT_EQ(phoneBookRead(inFolder(program)), "0111 program\n");
}
