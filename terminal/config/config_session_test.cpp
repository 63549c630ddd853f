#include "config/config_session.h"

#include <gtest/gtest.h>

#include "config/config_test_support.h"

namespace {

class RecordingCommands : public CommandSink {
public:
    void postCommand(int id, std::string) override {
        std::lock_guard lock(mutex);
        posted.push_back(id);
    }
    std::vector<int> taken() {
        std::lock_guard lock(mutex);
        return std::exchange(posted, {});
    }
    std::mutex mutex;
    std::vector<int> posted;
};

class ConfigSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        link.out = &out;
        link.texts = &texts;
        rx.link = &link;
        rx.out = &out;
        rx.texts = &texts;
        ctx.out = &out;
        ctx.texts = &texts;
        ctx.link = &link;
        ctx.rx = &rx;
        ctx.commands = &commands;
        session.ctx = &ctx;
        configSessionStart(session);
    }

    MessageRecorder out;
    Catalogue texts;
    Link link;
    Receiver rx;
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
    configSessionStart(third, "garbage");
    EXPECT_EQ(boardIdentity(third.table).targetText, "VornLog S v1404");
    EXPECT_FALSE(anyPresent(third.table));
}

TEST_F(ConfigSessionTest, AListingPostsOneRebuildUntilTheGridTakesIt) {
    for (std::string line : {"conf", "VornLog F v1300", "ad=1 as=2", "a20=a*2", "Ok"}) configBoardLine(session, line);
    EXPECT_EQ(commands.taken(), std::vector<int>{kCmdRebuildGrid});
    EXPECT_TRUE(rx.newChannel.load());
    EXPECT_EQ(boardIdentity(session.table).modelLetter, 'F');
    EXPECT_EQ(parameterValue(session.table, "as"), "2");

    configBoardLine(session, "ae=3");
    EXPECT_TRUE(commands.taken().empty());
    configTakeRebuild(session);
    configBoardLine(session, "Ok");                 // changes nothing: no rebuild
    EXPECT_TRUE(commands.taken().empty());
    configBoardLine(session, "ae=4");
    EXPECT_EQ(commands.taken(), std::vector<int>{kCmdRebuildGrid});
}

TEST_F(ConfigSessionTest, TheClockTakesItsLinesFirst) {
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
    const int result = configDownload(session, [&](std::string_view line) {
        sent.emplace_back(line);
        if (sent.size() == 1) configBoardLine(session, "VornLog S v1404");   // the board rebooted
        return 1;
    });
    EXPECT_EQ(result, 1);
    std::string all;
    for (const auto& line : sent) all += line + "\n";
    EXPECT_NE(all.find("ad=100ms"), std::string::npos);
    EXPECT_NE(all.find("a15=a*2"), std::string::npos);
    EXPECT_NE(all.find("gf=host\n"), std::string::npos);
    EXPECT_EQ(parameterValue(session.table, "ad"), "");   // the table itself was reset
}

TEST_F(ConfigSessionTest, AnUnsafeValueRefusesTheDownloadAndNamesTheParameter) {
    configBoardLine(session, "ad=1;z as=2");
    int calls = 0;
    EXPECT_EQ(configDownload(session, [&](std::string_view) { return ++calls, 1; }), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(out.contains("Download to board: ad not sent, it holds ';'"));
    EXPECT_TRUE(out.contains("Download to board: nothing sent"));
}

TEST_F(ConfigSessionTest, AFailedLineEndsTheDownload) {
    int calls = 0;
    EXPECT_EQ(configDownload(session, [&](std::string_view) { return ++calls < 3 ? 1 : 0; }), 0);
    EXPECT_EQ(calls, 3);
}

TEST_F(ConfigSessionTest, BoardCommandsNeedAnOpenLink) {
    EXPECT_EQ(configLoadFromBoard(session), 0);
    EXPECT_EQ(configEraseToFactory(session), 0);
    EXPECT_TRUE(out.contains("Error Port is not open"));
    EXPECT_FALSE(out.contains("conf"));
}

}  // namespace
