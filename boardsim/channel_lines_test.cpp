// The board's channel commands: value lines with pinned raw values, old firmware, definitions
// stored as sent and listed back.
#include "board.h"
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
  EXPECT_EQ(ask(oldBoard, "a0\n"), std::vector<std::string>{"Error"});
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
