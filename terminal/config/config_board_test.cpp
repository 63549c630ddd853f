// End-to-end: the configuration against the simulated board (vornsim), models S and E.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/config_file.h"
#include "config/config_session.h"
#include "config/config_sim_support.h"
#include "config/config_test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs once per model letter, which is passed to vornsim as --model. Each test gets a fresh
// temporary directory, a started configuration session and a running simulated board.
class ConfigBoardTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (vornsimPath().empty()) GTEST_SKIP() << "vornsim is not built";
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/config_board_test.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        ctx.out = &out;
        ctx.texts = &texts;
        session.ctx = &ctx;
        configSessionStart(session);
        board = std::make_unique<SimulatedBoard>(out, texts, std::vector<std::string>{"--model", GetParam()});
        ASSERT_TRUE(board->started()) << "vornsim did not start";
        board->startReceiver(session);
        ctx.link = &board->link;
        ctx.rx = &board->rx;
    }
    void TearDown() override {
        board.reset();
        if (!dir.empty()) fs::remove_all(dir);
    }
    // Sends "conf" (or "z;conf") and waits for the whole listing.
    void listing(bool factory = false) {
        // The identity generation read before the request lets waitForListing tell a new complete
        // listing from the table already held.
        const auto before = identityGenerationOf(session.table);
        // factory selects the erase-to-factory request instead of a plain load; either must return
        // 1.
        ASSERT_EQ(factory ? configEraseToFactory(session) : configLoadFromBoard(session), 1);
        ASSERT_TRUE(waitForListing(session.table, before)) << "no complete listing";
    }

    std::string dir;
    MessageRecorder out;
    Catalogue texts;
    TermContext ctx;
    ConfigSession session;
    std::unique_ptr<SimulatedBoard> board;
};

TEST_P(ConfigBoardTest, SaveEraseRestoreRoundTrip) {
    listing();
    const char model = GetParam()[0];
    EXPECT_EQ(boardIdentity(session.table).modelLetter, model);
    const TableSnapshot original = tableSnapshot(session.table);
    const std::string path = dir + "/board.txt";
    // Saved under dir/board, while the later load and compare use dir/board.txt; the test
    // therefore relies on the save adding the .txt extension.
    ASSERT_EQ(saveConfigurationFile(session.table, dir + "/board", out, texts), 1);

    listing(true);  // factory erase: the board's values change
    // If the factory erase left ad unchanged, a restore could not be told apart from doing
    // nothing.
    EXPECT_NE(parameterValue(session.table, "ad"), recordOf(original, "ad").value);

    ASSERT_EQ(loadConfigurationFile(session.table, path, out, texts), 1);
    Receiver& rx = board->rx;
    // Each planned line must be answered Ok; on failure the last printed message is shown with the
    // assertion.
    ASSERT_EQ(configDownload(session, [&rx](std::string_view line) { return sendLineAwaitOk(rx, line); }), 1)
        << (out.messages().empty() ? std::string() : out.messages().back());

    listing();
    // The board now holds the saved configuration, item for item.
    const TableSnapshot restored = tableSnapshot(session.table);
    int compared = 0;
    for (const auto& record : original.records) {
        // Absent records, and records with statistics bit 0 set, are not compared; planDownload
        // never sends the latter.
        if (!record.present || (record.statistics & 1u)) continue;
        EXPECT_EQ(recordOf(restored, record.id).value, record.value) << record.id;
        ++compared;
    }
    // More than 20 items must be compared, so the check cannot pass on an almost empty listing.
    EXPECT_GT(compared, 20);
    // The result is the number of items that differ between the table and the file, 0 here.
    EXPECT_EQ(compareConfigurationFile(session.table, path, out, texts), 0);
    EXPECT_TRUE(out.contains("Compare board.txt: 0 errors"));

    // Changing ad only in the table gives exactly one difference, reported as the file value
    // against the conf value.
    setParameterValue(session.table, "ad", "99s");
    EXPECT_EQ(compareConfigurationFile(session.table, path, out, texts), 1);
    EXPECT_TRUE(out.contains("Compare: file: ad=" + recordOf(original, "ad").value + " conf: ad=99s"));
    EXPECT_TRUE(out.contains("Compare board.txt: 1 errors"));
}

// Runs the fixture for model S and for model E.
INSTANTIATE_TEST_SUITE_P(Models, ConfigBoardTest, ::testing::Values("S", "E"));

TEST(ConfigBoardDownload, AnErrorReplyStopsAfterThatLine) {
    if (vornsimPath().empty()) GTEST_SKIP() << "vornsim is not built";
    MessageRecorder out;
    Catalogue texts;
    TermContext ctx;
    ctx.out = &out;
    ctx.texts = &texts;
    ConfigSession session;
    session.ctx = &ctx;
    configSessionStart(session);
    // With --strict, the board is expected to answer the unknown id qq with Error.
    SimulatedBoard board(out, texts, {"--model", "S", "--strict"});
    ASSERT_TRUE(board.started());
    board.startReceiver(session);
    // An id the board does not know, on the third line of the download.
    const DownloadPlan plan = planDownload(tableSnapshot(session.table));
    ASSERT_GT(plan.lines.size(), 4u);
    std::vector<std::string> sent;
    DownloadPlan modified = plan;
    // Index 2 is the third line; the two before it are real items and are answered Ok.
    modified.lines[2] = "qq=1";
    const int answered = runDownload(modified, [&](std::string_view line) {
        sent.emplace_back(line);
        return sendLineAwaitOk(board.rx, line);
    });
    // runDownload counts the lines answered 1, so it returns 2 after the third is answered Error
    // and sends nothing after it.
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_TRUE(out.contains("expected: Ok got: Error"));
}

}  // namespace
