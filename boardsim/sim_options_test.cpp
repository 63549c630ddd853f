#include "sim_options.h"

#include <gtest/gtest.h>

namespace vorn::boardsim {
namespace {

TEST(SimOptions, ParsesEveryOption) {
  SimOptions o;
  std::string error;
  ASSERT_TRUE(parseSimOptions({"--model", "e", "--firmware", "1201", "--link", "/tmp/x", "--baud",
                               "9600", "--pace-input", "--echo", "--strict", "--factory", "--slow-loader", "--lf",
                               "--no-reply", "--reply", "OK ", "--garbage", "--split", "--seed",
                               "5", "--hangup-after", "100", "--hangup-after-received", "7",
                               "--ack-stop", "10", "--card", "/tmp/card", "--flash-out",
                               "/tmp/f.bin", "--greet", "up x", "--die-with-parent", "--trace",
                               "--trace-file", "/tmp/t.txt", "--clock-offset", "-3600", "--wave"},
                              o, error))
      << error;
  EXPECT_EQ(o.board.model, Model::E);
  EXPECT_EQ(o.board.firmwareVersion, 1201);
  EXPECT_EQ(o.linkPath, "/tmp/x");
  EXPECT_TRUE(o.paced);
  EXPECT_TRUE(o.paceInput);
  EXPECT_EQ(o.board.baud, 9600);
  EXPECT_TRUE(o.board.echo && o.board.strict && o.board.factoryStart && o.board.slowLoader &&
              o.board.lfOnly && o.board.noReply && o.board.garbage && o.board.split);
  EXPECT_EQ(*o.board.replyText, "OK ");
  EXPECT_EQ(o.board.seed, 5u);
  EXPECT_EQ(o.hangupAfter, 100);
  EXPECT_EQ(o.hangupAfterReceived, 7);
  EXPECT_EQ(o.board.ackStopAfter, 10);
  EXPECT_EQ(o.cardDir, "/tmp/card");
  EXPECT_EQ(o.flashOut, "/tmp/f.bin");
  EXPECT_EQ(o.greeting, "up x");
  EXPECT_TRUE(o.dieWithParent);
  EXPECT_TRUE(o.trace);
  EXPECT_EQ(o.traceFile, "/tmp/t.txt");
  EXPECT_EQ(o.board.clockOffsetS, -3600);
  EXPECT_FALSE(o.tcp);
  EXPECT_TRUE(o.board.wave);

  SimOptions t;
  ASSERT_TRUE(parseSimOptions({"--tcp", "0"}, t, error));
  EXPECT_TRUE(t.tcp);
  EXPECT_EQ(t.tcpPort, 0);
  EXPECT_EQ(t.board.model, Model::S);
  EXPECT_FALSE(t.paced);
  EXPECT_EQ(t.board.fdAck, BoardOptions::FdAck::Board);
  EXPECT_FALSE(t.board.wave);

  SimOptions f;
  ASSERT_TRUE(parseSimOptions({"--fd-ack", "OK", "--fd-silent", "--fd-garble", "3"}, f, error)) << error;
  EXPECT_EQ(f.board.fdAck, BoardOptions::FdAck::Upper);
  EXPECT_TRUE(f.board.fdSilent);
  EXPECT_EQ(f.board.fdGarbleAt, 3);
  ASSERT_TRUE(parseSimOptions({"--fd-ack", "ok"}, f, error)) << error;
  EXPECT_EQ(f.board.fdAck, BoardOptions::FdAck::Lower);
}

TEST(SimOptions, RefusesBadArguments) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--model", "X"}, "X"},           {{"--baud"}, "--baud"},
      {{"--baud", "fast"}, "fast"},      {{"--tcp", "70000"}, "70000"},
      {{"--firmware", "399"}, "399"},    {{"--bogus"}, "--bogus"},
      {{"--tcp", "0", "--link", "/tmp/l"}, "--link"},
      {{"--pace-input"}, "--baud"},
      {{"--fd-ack", "Ok"}, "--fd-ack"},  {{"--fd-garble", "0"}, "0"},
      {{"--clock-offset", "1h"}, "1h"},
  };
  for (const Case& c : cases) {
    SimOptions o;
    std::string error;
    EXPECT_FALSE(parseSimOptions(c.args, o, error)) << c.mentions;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(SimOptions, HelpListsEveryOption) {
  std::string help = simHelpText();
  for (const char* option :
       {"--model", "--firmware", "--factory", "--strict", "--echo", "--lf", "--slow-loader",
        "--card", "--flash-out", "--link", "--tcp", "--baud", "--pace-input", "--greet", "--die-with-parent", "--trace",
        "--trace-file", "--no-reply", "--reply", "--garbage", "--seed", "--split", "--hangup-after",
        "--hangup-after-received", "--ack-stop", "--fd-ack", "--fd-silent", "--fd-garble", "--clock-offset", "--wave", "SIGUSR1", "SIGUSR2"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace vorn::boardsim
