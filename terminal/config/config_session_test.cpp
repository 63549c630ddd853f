/*
 * Tests the configuration session on a board session whose link is either closed or opened on a
 * pseudo-terminal. The fixture copies the board session's context, removes the transfer thread,
 * swaps in a recording command sink and starts the configuration session before each test. Board
 * lines are fed with configBoardLine, and downloads are driven through a sender callback. Checks
 * cover the identity chosen at start-up, when grid rebuilds are posted, the clock's claim on
 * lines, model selection, downloads and the refusal of unsafe lines.
 */
#include "config/config_session.h"

#include <gtest/gtest.h>

#include "config/config_test_support.h"
#include "platform/pty_pair.h"
#include "session/board_session.h"

namespace {

// Keeps only the ids of posted commands, under a mutex, and drops their text.
class RecordingCommands : public CommandSink {
public:
    void postCommand(int id, std::string) override {
        std::lock_guard lock(mutex);
        posted.push_back(id);
    }
    std::vector<int> taken() {
        std::lock_guard lock(mutex);
        // Hands back the ids and empties the list, so each check sees only what was posted since
        // the previous call.
        return std::exchange(posted, {});
    }
    std::mutex mutex;
    std::vector<int> posted;
};

class ConfigSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // session.ctx points at this copy, and ctx is declared before session, so the copy
        // outlives the session that uses it.
        ctx = boardSession.context();
        ctx.transfer = nullptr;  // no transfer thread here
        ctx.commands = &commands;
        session.ctx = &ctx;
        configSessionStart(session);
    }

    MessageRecorder out;
    Catalogue texts;
    BoardSession boardSession{PortDescription{}, SessionOptions{out, texts}};
    Link& link = boardSession.link;
    Receiver& rx = boardSession.rx;
    RecordingCommands commands;
    TermContext ctx;
    ConfigSession session;
};

TEST_F(ConfigSessionTest, StartUpUsesTheSavedTargetWhenItIsAnIdentity) {
    EXPECT_EQ(boardIdentity(session.table).targetText, "VornLog S v1404");
    ConfigSession other;
    other.ctx = &ctx;
    configSessionStart(other, "VornLog E v900");
    EXPECT_EQ(boardIdentity(other.table).modelLetter, 'E');
    EXPECT_EQ(boardIdentity(other.table).firmwareVersion, 900);
    ConfigSession third;
    // A text that is not an identity leaves the default identity in place, with no parameters
    // present.
    configSessionStart(third, "garbage");
    EXPECT_EQ(boardIdentity(third.table).targetText, "VornLog S v1404");
    EXPECT_FALSE(anyPresent(third.table));
}

TEST_F(ConfigSessionTest, AListingPostsOneRebuildUntilTheGridTakesIt) {
    // A whole listing: the echoed command, the identity, parameters, a macro and the closing Ok.
    for (std::string line : {"conf", "VornLog F v1300", "ad=1 as=2", "a20=a*2", "Ok"}) configBoardLine(session, line);
    EXPECT_EQ(commands.taken(), std::vector<int>{kCmdRebuildGrid});
    EXPECT_TRUE(rx.afterBurstPending.load());
    EXPECT_EQ(boardIdentity(session.table).modelLetter, 'F');
    EXPECT_EQ(parameterValue(session.table, "as"), "2");

    // While a posted rebuild has not been taken, further changes post nothing more.
    configBoardLine(session, "ae=3");
    EXPECT_TRUE(commands.taken().empty());
    configTakeRebuild(session);
    // Once the rebuild is taken, only a line that changes a value posts again.
    configBoardLine(session, "Ok");  // changes nothing: no rebuild
    EXPECT_TRUE(commands.taken().empty());
    configBoardLine(session, "ae=4");
    EXPECT_EQ(commands.taken(), std::vector<int>{kCmdRebuildGrid});
}

TEST_F(ConfigSessionTest, TheClockTakesItsLinesFirst) {
    // The clock predicate claims lines beginning with "ti=", so neither the table nor the command
    // sink sees them.
    session.clockLine = [](const std::string& line) { return line.rfind("ti=", 0) == 0; };
    configBoardLine(session, "ti=120000 dt=010114");
    EXPECT_FALSE(findParameter(session.table, "ti"));
    EXPECT_TRUE(commands.taken().empty());
}

TEST_F(ConfigSessionTest, ModelStringsSelectTheModel) {
    EXPECT_TRUE(configSelectModel(session, 'E'));
    EXPECT_EQ(boardIdentity(session.table).targetText, "VornLog E v1404");
    EXPECT_EQ(channelPresence(session.table).count(), 8u);
    EXPECT_EQ(commands.taken(), std::vector<int>{kCmdRebuildGrid});
}

TEST_F(ConfigSessionTest, ARebootDuringTheDownloadCannotEmptyTheValues) {
    configBoardLine(session, "ad=100ms a15=a*2 gf=host");
    std::vector<std::string> sent;
    // The callback stands for the link, and a return of 1 counts as a line sent.
    const int result = configDownload(session, [&](std::string_view line) {
        sent.emplace_back(line);
        if (sent.size() == 1) configBoardLine(session, "VornLog S v1404");  // the board rebooted
        return 1;
    });
    EXPECT_EQ(result, 1);
    std::string all;
    for (const auto& line : sent) all += line + "\n";
    EXPECT_NE(all.find("ad=100ms"), std::string::npos);
    EXPECT_NE(all.find("a15=a*2"), std::string::npos);
    // The trailing newline shows that the gf value ended its line and was not cut.
    EXPECT_NE(all.find("gf=host\n"), std::string::npos);
    EXPECT_EQ(parameterValue(session.table, "ad"), "");  // the table itself was reset
}

TEST_F(ConfigSessionTest, AnUnsafeValueRefusesTheDownloadAndNamesTheParameter) {
    configBoardLine(session, "ad=1;z as=2");
    int calls = 0;
    // The refusal comes before any line is offered to the sender, so the callback is never called.
    EXPECT_EQ(configDownload(session, [&](std::string_view) { return ++calls, 1; }), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(out.contains("Download to board: ad not sent, it holds the character ';'"));
    EXPECT_TRUE(out.contains("Download to board: nothing sent"));
}

// The board side is the master of a pseudo-terminal: the test sees every byte that is written.
TEST_F(ConfigSessionTest, SendLineRefusesWhatWouldRunAnotherCommandAndWritesNothing) {
    const auto pty = PtyPair::open();
    ASSERT_TRUE(pty);
    link.comText = pty->slavePath();
    link.baudText = "115200";
    // The second argument is true, and 1 means the port opened.
    ASSERT_EQ(portOpen(link, true), 1);
    configBoardLine(session, "a3=a*2 m4=x");
    struct Case {
        std::string_view line;
        const char* message;
    };
    const Case refused[] = {
        {"a3=a*2,1,n=x;ec injected", "a3 not sent, it holds the character ';'"},
        {"ad=5 as=1;ec", "as not sent, it holds the character ';'"},
        {"a3.name=Oven;ec", "a3 not sent, it holds the character ';'"},  // only macro values
        {"m4.name=x;ec", "m4 not sent, it holds the character ';'"},
        {"a3=1\nec", "a3 not sent, it holds the character 0x0a"},
        {"m4=go\rec", "m4 not sent, it holds the character 0x0d"},
        {"ad=5 bad;key=1", "bad;ke not sent, it holds the character ';'"},  // where parsing stops
        {"ad=5 # note;ec", "# note not sent, it holds the character ';'"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(configSendLine(session, c.line), 0) << c.line;
        EXPECT_TRUE(out.contains(c.message)) << c.line;
        // A refused line must not appear in the output as if it had been sent.
        EXPECT_FALSE(out.contains(c.line)) << c.line;  // not printed as sent
    }
    EXPECT_EQ(parameterValue(session.table, "a3"), "a*2");  // nothing applied
    // Even the valid ad=5 in a refused line is not applied.
    EXPECT_EQ(parameterValue(session.table, "ad"), "");
    // A macro's value may hold ';'. The first bytes the board sees are this line's.
    EXPECT_EQ(configSendLine(session, "m4=go ; wt 5"), 1);
    // Exact equality within 5000 ms proves that none of the refused lines wrote a byte before this
    // one.
    EXPECT_EQ(pty->readUntil("wt 5\n", 5000), "m4=go ; wt 5\n");
    EXPECT_EQ(parameterValue(session.table, "m4"), "go ; wt 5");
    portClose(link);
}

TEST_F(ConfigSessionTest, AFailedLineEndsTheDownload) {
    int calls = 0;
    // The callback fails on its third call, and the download stops there and returns 0.
    EXPECT_EQ(configDownload(session, [&](std::string_view) { return ++calls < 3 ? 1 : 0; }), 0);
    EXPECT_EQ(calls, 3);
}

TEST_F(ConfigSessionTest, BoardCommandsNeedAnOpenLink) {
    // With the link never opened, both commands return 0 without writing "conf".
    EXPECT_EQ(configLoadFromBoard(session), 0);
    EXPECT_EQ(configEraseToFactory(session), 0);
    EXPECT_TRUE(out.contains("Error Port is not open"));
    EXPECT_FALSE(out.contains("conf"));
}

}  // namespace
