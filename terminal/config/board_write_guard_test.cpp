// The questions before "Download to board" and "Erase to Factory Standard": what is refused, what
// the question says about the board, the table's source and its differences, when it is a warning,
// what "don't ask again" skips, and that a confirmation holds only for the table it was given for.
#include "config/board_write_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "config/config_file.h"
#include "config/config_test_support.h"
#include "platform/pty_pair.h"
#include "transfer/transfer_thread.h"
#include "session/board_session.h"

namespace {

namespace fs = std::filesystem;

class BoardWriteGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        link.openCount = 1;  // as after the port was opened
        ctx = boardSession.context();
        session.ctx = &ctx;
        configSessionStart(session);
        transfer.jobs[kCmdDownload] = [this] { ++jobs; };
    }
    void TearDown() override {
        transferJoin(transfer);
        if (!dir.empty()) fs::remove_all(dir);
    }
    void feed(std::initializer_list<std::string> lines) {
        for (const auto& line : lines) configBoardLine(session, line);
    }
    // Loads a file with the given header line and items through the path the feature takes.
    void loadFile(const std::string& header, const std::string& items) {
        dir = fs::temp_directory_path() / ("vorn_guard_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const fs::path file = dir / "other.txt";
        std::ofstream(file) << header << "\n" << items << "\n";
        std::string target;
        ASSERT_EQ(loadConfigurationFile(session.table, file.string(), out, texts, nullptr, nullptr, &target), 1);
        configOriginFileLoaded(session.origin, "other.txt", parseBoardIdentity(target));
    }
    // An AskUser that answers `yes` and keeps the questions.
    AskUser answer(bool yes, bool dontAskAgain = false) {
        return [this, yes, dontAskAgain](const UserQuestion& q) {
            asked.push_back(q);
            return UserAnswer{yes, dontAskAgain};
        };
    }
    int started() {
        transferJoin(transfer);
        return jobs;
    }

    MessageRecorder out;
    Catalogue texts;
    BoardSession boardSession{PortDescription{}, SessionOptions{out, texts}};
    Link& link = boardSession.link;
    Receiver& rx = boardSession.rx;
    TransferThread& transfer = boardSession.transfer;
    TermContext ctx;
    ConfigSession session;
    BoardWriteGuard guard;
    std::vector<UserQuestion> asked;
    std::atomic<int> jobs{0};
    fs::path dir;
};

TEST_F(BoardWriteGuardTest, NothingLoadedIsRefusedWithoutAsking) {
    // At start-up, after a model chosen in the Tools menu, and after an identity line alone (a
    // board that restarted): the table holds nothing that was loaded.
    auto refusedNow = [&] {
        asked.clear();
        const int result = guardedDownload(session, guard, answer(true));
        return result == 0 && asked.empty() && started() == 0;
    };
    EXPECT_TRUE(refusedNow());
    EXPECT_TRUE(out.contains("Download to board: no configuration loaded from the board or from a file, nothing sent"));
    feed({"VornLog E v1404", "ad=1s as=1"});
    configSelectModel(session, 'F');
    setParameterValue(session.table, "ad", "5s");  // typed on another page: still not loaded
    EXPECT_TRUE(refusedNow());
    feed({"VornLog E v1404"});
    EXPECT_TRUE(refusedNow());
}

TEST_F(BoardWriteGuardTest, QuestionNamesTheBoardAndTheDifferences) {
    feed({"VornLog E v1404", "rn=log bd=9600 ad=1s as=1", "a0=a*2"});
    DownloadQuestion q = composeDownloadQuestion(session, texts);
    ASSERT_FALSE(q.refused);
    EXPECT_FALSE(q.question.warning);
    EXPECT_EQ(q.question.title, "Download to board");
    EXPECT_NE(q.question.text.find("Board: VornLog E v1404\nConfiguration read from the board VornLog E v1404\n"),
              std::string::npos)
        << q.question.text;
    // Every item sent that the board did not list counts (here the E template's other ids).
    const std::size_t listedSame = q.differing.size();
    EXPECT_TRUE(q.listingCompared);
    EXPECT_EQ(std::count(q.differing.begin(), q.differing.end(), "ad"), 0);
    EXPECT_EQ(q.question.dontAskAgain, "Don't ask again until VornTerm is closed");

    setParameterValue(session.table, "ad", "2s");
    setParameterValue(session.table, "a0", "a*2.000");  // the same number
    q = composeDownloadQuestion(session, texts);
    EXPECT_EQ(q.differing.size(), listedSame + 1);
    EXPECT_EQ(std::count(q.differing.begin(), q.differing.end(), "ad"), 1);
    EXPECT_EQ(std::count(q.differing.begin(), q.differing.end(), "a0"), 0);
    EXPECT_NE(q.question.text.find(std::to_string(q.differing.size()) + " of the "), std::string::npos);
    EXPECT_NE(q.question.text.find("differ from the last listing read from this board: "), std::string::npos);
    EXPECT_NE(q.question.text.find(", ..."), std::string::npos);  // more than five ids: the first few
}

TEST_F(BoardWriteGuardTest, ListingThatMatchesSaysSo) {
    // A board that listed every id the download sends.
    feed({"VornLog E v1404"});
    const TableSnapshot empty = tableSnapshot(session.table);
    for (const auto& [id, value] : planDownload(empty).items) feed({id + "=1"});
    const DownloadQuestion q = composeDownloadQuestion(session, texts);
    EXPECT_TRUE(q.differing.empty());
    EXPECT_NE(q.question.text.find("None of the "), std::string::npos) << q.question.text;
}

TEST_F(BoardWriteGuardTest, AnotherModelOrAnUnknownBoardIsAWarning) {
    struct Case {
        const char* header;
        const char* expected;  // a line of the question
    };
    const Case cases[] = {
        {"# Configuration VornLog F v1404 16Dec2026 10:00:00",
         "Model or firmware differ: the configuration is for VornLog F v1404, the board is VornLog E v1404."},
        {"# Configuration VornLog E v1300 16Dec2026 10:00:00",
         "Model or firmware differ: the configuration is for VornLog E v1300, the board is VornLog E v1404."},
        {"ad=7s", "Configuration loaded from the file other.txt, which names no board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        feed({"VornLog E v1404", "ad=1s as=1"});
        loadFile(c.header, "ad=5s\nas=2");
        const DownloadQuestion q = composeDownloadQuestion(session, texts);
        ASSERT_FALSE(q.refused);
        EXPECT_TRUE(q.question.warning);
        EXPECT_TRUE(q.question.dontAskAgain.empty());
        EXPECT_NE(q.question.text.find(c.expected), std::string::npos) << q.question.text;
    }
    // The file of this very board is no warning.
    feed({"VornLog E v1404", "ad=1s as=1"});
    loadFile("# Configuration VornLog E v1404 16Dec2026 10:00:00", "ad=5s");
    DownloadQuestion q = composeDownloadQuestion(session, texts);
    EXPECT_FALSE(q.question.warning);
    EXPECT_NE(q.question.text.find("Configuration loaded from the file other.txt (made for VornLog E v1404)"),
              std::string::npos);
    // After the port was opened again, another board may be on the link.
    ++link.openCount;
    q = composeDownloadQuestion(session, texts);
    EXPECT_TRUE(q.question.warning);
    EXPECT_NE(q.question.text.find("The board has not sent its identity line since the port was opened"),
              std::string::npos);
    EXPECT_NE(q.question.text.find("No listing has been read from this board"), std::string::npos);
}

TEST_F(BoardWriteGuardTest, AnswersDecideAndDontAskAgainSkipsOnlyTheRoutineQuestion) {
    feed({"VornLog E v1404", "ad=1s as=1"});
    EXPECT_EQ(guardedDownload(session, guard, answer(false)), 0);
    EXPECT_EQ(started(), 0);
    EXPECT_TRUE(out.contains("Download to board cancelled, nothing sent"));
    EXPECT_EQ(guardedDownload(session, guard, AskUser{}), 0);  // nobody to ask: No
    EXPECT_EQ(started(), 0);

    EXPECT_EQ(guardedDownload(session, guard, answer(true, true)), 1);
    EXPECT_EQ(started(), 1);
    EXPECT_TRUE(guard.downloadAskSkipped);
    asked.clear();
    EXPECT_EQ(guardedDownload(session, guard, answer(false)), 1);  // not asked again
    EXPECT_EQ(started(), 2);
    EXPECT_TRUE(asked.empty());

    loadFile("# Configuration VornLog F v1404 16Dec2026 10:00:00", "ad=5s");
    EXPECT_EQ(guardedDownload(session, guard, answer(false)), 0);  // the warning is always asked
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(started(), 2);
}

TEST_F(BoardWriteGuardTest, ConfirmationHoldsOnlyForTheTableItWasGivenFor) {
    transfer.jobs[kCmdDownload] = [this] { configDownloadJob(session); };
    feed({"VornLog E v1404", "ad=1s as=1"});
    configApproveDownload(session);
    feed({"VornLog E v1404"});  // the board restarted after the user said Yes
    transferStart(transfer, kCmdDownload);
    transferJoin(transfer);
    EXPECT_TRUE(out.contains("Download to board: the configuration changed after it was confirmed, nothing sent"));
    EXPECT_FALSE(out.contains("Error"));  // nothing was written (the port is closed)

    // A job that nobody confirmed sends nothing either.
    feed({"ad=1s"});
    transferStart(transfer, kCmdDownload);
    transferJoin(transfer);
    EXPECT_FALSE(out.contains("Error"));
}

TEST_F(BoardWriteGuardTest, EraseAsksNamingTheBoard) {
    feed({"VornLog F v1300", "ad=1s"});
    // No port open: nothing is asked, the write reports the closed port.
    EXPECT_EQ(guardedErase(session, answer(true)), 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(out.contains("Error Port is not open"));

    const auto pty = PtyPair::open();
    ASSERT_TRUE(pty);
    link.comText = pty->slavePath();
    link.baudText = "115200";
    ASSERT_EQ(portOpen(link, true), 1);
    feed({"VornLog F v1300"});  // identified on this opening of the port
    EXPECT_EQ(guardedErase(session, answer(false)), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Erase to Factory Standard");
    EXPECT_EQ(asked[0].text.rfind("Board: VornLog F v1300\n", 0), 0u) << asked[0].text;
    EXPECT_TRUE(asked[0].warning);
    EXPECT_TRUE(out.contains("Erase to Factory Standard cancelled, nothing sent"));
    EXPECT_EQ(guardedErase(session, answer(true)), 1);
    EXPECT_EQ(pty->readUntil("z;conf\n", 5000), "z;conf\n");  // only after the Yes
    portClose(link);
}

TEST(ConfigFileHeader, TargetWithoutDateAndTime) {
    EXPECT_EQ(configFileHeaderTarget("# Configuration VornLog S v1404 09Apr2014 21:54:30"), "VornLog S v1404");
    EXPECT_EQ(configFileHeaderTarget("# Configuration VornLog F v1404 09Apr2014 21:54:30\r"), "VornLog F v1404");
    EXPECT_EQ(configFileHeaderTarget("# Configuration  09Apr2014 21:54:30"), "");
    EXPECT_EQ(configFileHeaderTarget("ad=5s"), "");
    EXPECT_EQ(configFileHeaderTarget("# Configuration x"), "");
}

}  // namespace
