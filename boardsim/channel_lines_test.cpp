// The board's channel commands: value lines with pinned raw values, old firmware, definitions
// stored as sent and listed back.
#include "board.h"
#include "channel_values.h"
#include "sim_options.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace vorn::boardsim {
namespace {

using testing::ask;

bool listed(const std::vector<std::string>& lines, const std::string& item) {
    for (const std::string& line : lines)
        if ((" " + line + " ").find(" " + item + " ") != std::string::npos) return true;
    return false;
}

TEST(ChannelLines, PinnedRawValueAndOldFirmware) {
    SimOptions o;
    std::string error;
    ASSERT_TRUE(parseSimOptions({"--model", "S", "--raw", "a5=1234", "--raw", "a6=-7"}, o, error)) << error;
    EXPECT_EQ(o.board.pinnedRaw.at(5), 1234);
    EXPECT_EQ(o.board.pinnedRaw.at(6), -7);
    for (const char* bad : {"5=1", "a=1", "a300=1", "a5", "a5=x"})
        EXPECT_FALSE(parseSimOptions({"--raw", bad}, o, error)) << bad;

    ASSERT_TRUE(parseSimOptions({"--model", "S", "--raw", "a5=1234"}, o, error));
    Board board;
    MemoryCard card;
    initBoard(board, o.board, &card);
    ask(board, "a5=a*2+0,1\n");
    const auto lines = ask(board, "a5\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(" a5: 1234 ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" =246.8"), std::string::npos) << lines[0];

    BoardOptions old;
    old.firmwareVersion = 602;
    Board oldBoard;
    initBoard(oldBoard, old, &card);
    EXPECT_TRUE(ask(oldBoard, "a0\n").empty()) << "a command that firmware does not know";
    EXPECT_FALSE(ask(oldBoard, "a?\n").empty());
}

TEST(ChannelLines, DefinitionsStoredAsSentAndListedBack) {
    Board board;
    MemoryCard card;
    initBoard(board, BoardOptions{}, &card);
    const std::string definition = "k1*1.5+20,1<100>900,n=Oven,l=0,m=amM";
    EXPECT_EQ(ask(board, "a3=" + definition + "\n"), std::vector<std::string>{"Ok"});
    EXPECT_TRUE(listed(ask(board, "conf\n"), "a3=" + definition));
}

}  // namespace
}  // namespace vorn::boardsim

namespace vorn::boardsim {
namespace {

// "a N,P": N lines of every channel that is on, P ms apart; with --wave the values move with the
// time each line stands for; model E marks the real value with '/'.
TEST(ChannelLines, SamplingLinesAreSpacedAndMoveWithTheWave) {
    SimOptions o;
    std::string error;
    ASSERT_TRUE(parseSimOptions({"--model", "S", "--wave"}, o, error)) << error;
    Board board;
    MemoryCard card;
    initBoard(board, o.board, &card);
    board.hostTimeMs = 1'000'000;
    boardReceive(board, "a 3,200\n");
    std::vector<std::string> lines;
    int pauses = 0;
    for (const OutChunk& c : testing::chunks(board)) {
        if (c.kind == OutChunk::Kind::Pause) {
            EXPECT_EQ(c.value, 200);
            ++pauses;
        }
        if (c.kind == OutChunk::Kind::Data)
            for (const std::string& l : testing::splitLines(c.data)) lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(pauses, 2);
    for (const std::string& l : lines) {
        EXPECT_EQ(l.rfind(" a0: ", 0), 0u) << l;
        EXPECT_NE(l.find(" a1: "), std::string::npos) << l;
        EXPECT_NE(l.find(" ="), std::string::npos) << l;
    }
    EXPECT_NE(lines[0], lines[2]);
    // Channels 0 and 1 do not move alike, and a later time gives other values.
    EXPECT_NE(waveRaw(Model::S, 0, 5000), waveRaw(Model::S, 1, 5000));
    EXPECT_NE(waveRaw(Model::S, 0, 5000), waveRaw(Model::S, 0, 9000));
    for (std::int64_t t = 0; t < 200000; t += 777) {
        EXPECT_GE(waveRaw(Model::E, 3, t), 0);
        EXPECT_LT(waveRaw(Model::E, 3, t), 1024);
    }
    // The same time gives the same values.
    Board again;
    initBoard(again, o.board, &card);
    again.hostTimeMs = 1'000'000;
    EXPECT_EQ(testing::ask(again, "a 1\n").at(0), lines[0]);

    ASSERT_TRUE(parseSimOptions({"--model", "E", "--raw", "a3=512"}, o, error)) << error;
    Board e;
    initBoard(e, o.board, &card);
    testing::ask(e, "a3=a*10+0,1\n");
    const auto eLines = testing::ask(e, "a 2\n");
    ASSERT_EQ(eLines.size(), 2u);
    EXPECT_NE(eLines[0].find(" a3: 512 1280.00 /512.0"), std::string::npos) << eLines[0];
    EXPECT_EQ(eLines[0].find('='), std::string::npos) << eLines[0];
    // A single channel keeps '='; nonsense after "a " stays quiet.
    EXPECT_NE(testing::ask(e, "a3\n").at(0).find(" =512.0"), std::string::npos);
    EXPECT_TRUE(testing::ask(e, "a x\n").empty());
}

}  // namespace
}  // namespace vorn::boardsim
