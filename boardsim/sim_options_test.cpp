/*
 * Drives parseSimOptions with argument lists and checks the SimOptions and BoardOptions fields
 * each option sets, including the defaults left when an option is absent. Refused input is checked
 * two ways: the parse returns false, and the error text names the offending token. Most cases
 * parse into a fresh SimOptions, so the defaults of one case cannot leak into another. The last
 * test checks that simHelpText mentions every option name and signal.
 */
#include "sim_options.h"

#include <gtest/gtest.h>

namespace vorn::boardsim {
namespace {

// One parse carries every general option at once, so the test also shows that no option swallows
// its neighbour's value. Giving --baud alone is what turns pacing on: the expected paced value is
// true here, while it is false in the defaults case below.
TEST(SimOptions, ParsesEveryOption) {
    SimOptions o;
    std::string error;
    // Both --no-reply and --reply appear, and both effects are expected to hold together.
    ASSERT_TRUE(parseSimOptions({"--model",
                                 "e",
                                 "--firmware",
                                 "1201",
                                 "--link",
                                 "/tmp/x",
                                 "--baud",
                                 "9600",
                                 "--pace-input",
                                 "--echo",
                                 "--strict",
                                 "--factory",
                                 "--slow-loader",
                                 "--lf",
                                 "--no-reply",
                                 "--reply",
                                 "OK ",
                                 "--garbage",
                                 "--split",
                                 "--seed",
                                 "5",
                                 "--hangup-after",
                                 "100",
                                 "--hangup-after-received",
                                 "7",
                                 "--ack-stop",
                                 "10",
                                 "--card",
                                 "/tmp/card",
                                 "--flash-out",
                                 "/tmp/f.bin",
                                 "--greet",
                                 "up x",
                                 "--die-with-parent",
                                 "--trace",
                                 "--trace-file",
                                 "/tmp/t.txt",
                                 "--clock-offset",
                                 "-3600",
                                 "--wave"},
                                o, error))
        << error;
    EXPECT_EQ(o.board.model, Model::E);
    EXPECT_EQ(o.board.firmwareVersion, 1201);
    EXPECT_EQ(o.linkPath, "/tmp/x");
    EXPECT_TRUE(o.paced);
    EXPECT_TRUE(o.paceInput);
    EXPECT_EQ(o.board.baud, 9600);
    EXPECT_TRUE(o.board.echo && o.board.strict && o.board.factoryStart && o.board.slowLoader && o.board.lfOnly &&
                o.board.noReply && o.board.garbage && o.board.split);
    // replyText is dereferenced, so it holds a value only when --reply was given; the trailing
    // blank in "OK " must survive parsing.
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
    // "-3600" starts with a dash yet must be taken as the value of --clock-offset, not as an
    // option.
    EXPECT_EQ(o.board.clockOffsetS, -3600);
    EXPECT_FALSE(o.tcp);
    EXPECT_TRUE(o.board.wave);

    SimOptions t;
    // Port 0 passes the range check; the remaining expectations are the defaults: model S, no
    // pacing, fdAck Board, wave off.
    ASSERT_TRUE(parseSimOptions({"--tcp", "0"}, t, error));
    EXPECT_TRUE(t.tcp);
    EXPECT_EQ(t.tcpPort, 0);
    EXPECT_EQ(t.board.model, Model::S);
    EXPECT_FALSE(t.paced);
    EXPECT_EQ(t.board.fdAck, BoardOptions::FdAck::Board);
    EXPECT_FALSE(t.board.wave);

    SimOptions f;
    // The --fd-ack value is case-sensitive: "OK" gives Upper and "ok" gives Lower, while "Ok" is
    // refused in RefusesBadArguments.
    ASSERT_TRUE(parseSimOptions({"--fd-ack", "OK", "--fd-silent", "--fd-garble", "3"}, f, error)) << error;
    EXPECT_EQ(f.board.fdAck, BoardOptions::FdAck::Upper);
    EXPECT_TRUE(f.board.fdSilent);
    EXPECT_EQ(f.board.fdGarbleAt, 3);
    // The same f is parsed a second time, and the newer --fd-ack value replaces the earlier one.
    ASSERT_TRUE(parseSimOptions({"--fd-ack", "ok"}, f, error)) << error;
    EXPECT_EQ(f.board.fdAck, BoardOptions::FdAck::Lower);

    SimOptions m;
    // Monitor echo is on before any parse, so only --monitor-no-echo can clear it.
    EXPECT_TRUE(m.board.monitor.echo);
    ASSERT_TRUE(parseSimOptions({"--monitor-no-echo", "--monitor-nak-block", "10", "--monitor-no-c", "--monitor-busy",
                                 "25", "--monitor-lock-bits", "--monitor-no-ack", "3", "--monitor-silent-after", "2",
                                 "--monitor-budget", "5000"},
                                m, error))
        << error;
    EXPECT_FALSE(m.board.monitor.echo);
    EXPECT_EQ(m.board.monitor.nakBlock, 10);
    // --monitor-no-c sets the field named noInvite.
    EXPECT_TRUE(m.board.monitor.noInvite);
    EXPECT_EQ(m.board.monitor.flashBusyReads, 25);
    EXPECT_TRUE(m.board.monitor.lockBits);
    EXPECT_EQ(m.board.monitor.noAckRun, 3);
    EXPECT_EQ(m.board.monitor.silentAfterRuns, 2);
    // A budget of 5000 is accepted, while 10 is refused in RefusesBadArguments.
    EXPECT_EQ(m.board.monitor.budget, 5000u);
}

// Checks that the optional replies stay off by default, that --extras turns them all on together,
// and that each single option turns on only its own flag.
TEST(SimOptions, RepliesBeyondTheExchangesAreOffUntilAsked) {
    std::string error;
    SimOptions plain;
    ASSERT_TRUE(parseSimOptions({}, plain, error)) << error;
    const BoardOptions& d = plain.board;
    EXPECT_FALSE(d.answerVer || d.answerTi || d.reportClock || d.uploadOk || d.answerHelp);
    EXPECT_FALSE(d.unknownReply.has_value());
    // rfind with start position 0 can match only at index 0, so this is a prefix test on the reply
    // text.
    EXPECT_EQ(d.missingFileReply.rfind('>', 0), std::string::npos);  // never a data line
    EXPECT_EQ(d.noCardReply.rfind('>', 0), std::string::npos);

    SimOptions all;
    // --extras sets the five answer flags but leaves the reply texts as they were and unknownReply
    // unset.
    ASSERT_TRUE(parseSimOptions({"--extras"}, all, error)) << error;
    const BoardOptions& e = all.board;
    EXPECT_TRUE(e.answerVer && e.answerTi && e.reportClock && e.uploadOk && e.answerHelp);
    EXPECT_EQ(e.missingFileReply, d.missingFileReply);
    EXPECT_FALSE(e.unknownReply.has_value());

    // Pointers to bool members let one loop check each option against the flag it should set.
    struct One {
        const char* option;
        bool BoardOptions::*flag;
    } ones[] = {{"--answer-ver", &BoardOptions::answerVer},
                {"--answer-ti", &BoardOptions::answerTi},
                {"--report-clock", &BoardOptions::reportClock},
                {"--upload-ok", &BoardOptions::uploadOk},
                {"--answer-help", &BoardOptions::answerHelp}};
    for (const One& one : ones) {
        SimOptions o;
        ASSERT_TRUE(parseSimOptions({one.option}, o, error)) << error;
        // Adding the bools counts the flags that are on; a count of 1 shows an option sets its own
        // flag and no other.
        int on = o.board.answerVer + o.board.answerTi + o.board.reportClock + o.board.uploadOk + o.board.answerHelp;
        EXPECT_TRUE(o.board.*(one.flag)) << one.option;
        EXPECT_EQ(on, 1) << one.option;
    }

    SimOptions w;
    ASSERT_TRUE(parseSimOptions({"--missing-file-reply", "Error no such file", "--no-card-reply", "card?",
                                 "--refusal-reply", "Err", "--unknown-reply", "What?"},
                                w, error))
        << error;
    EXPECT_EQ(w.board.missingFileReply, "Error no such file");
    EXPECT_EQ(w.board.noCardReply, "card?");
    EXPECT_EQ(w.board.refusalReply, "Err");
    EXPECT_EQ(w.board.unknownReply, "What?");
    // Each of these options takes a text argument; given with nothing after it, the parse fails
    // and the error must name the option.
    for (const char* needsText : {"--missing-file-reply", "--no-card-reply", "--refusal-reply", "--unknown-reply"}) {
        SimOptions o;
        EXPECT_FALSE(parseSimOptions({needsText}, o, error));
        EXPECT_NE(error.find(needsText), std::string::npos) << error;
    }
}

// --record-value takes the form column=value, with an optional @record suffix. With no suffix,
// onlyRecord stays 0.
TEST(SimOptions, FactoryFixtureFaults) {
    SimOptions o;
    std::string error;
    ASSERT_TRUE(
        parseSimOptions({"--record-value", "3=530", "--record-value", "1=1100@3", "--res-misread-always", "7",
                         "--disk-retries", "3", "--clock-skew", "-3", "--temperature", "40", "--supply", "12.6"},
                        o, error))
        << error;
    // The two --record-value options are kept in the order given, not merged.
    ASSERT_EQ(o.board.recordOverrides.size(), 2u);
    EXPECT_EQ(o.board.recordOverrides[0].column, 3);
    EXPECT_EQ(o.board.recordOverrides[0].value, 530);
    EXPECT_EQ(o.board.recordOverrides[0].onlyRecord, 0);
    EXPECT_EQ(o.board.recordOverrides[1].column, 1);
    EXPECT_EQ(o.board.recordOverrides[1].value, 1100);
    EXPECT_EQ(o.board.recordOverrides[1].onlyRecord, 3);
    EXPECT_EQ(o.board.misreadChannel, 7);
    // --res-misread-always sets the channel and the always flag together; the plain --res-misread
    // case below sets only the channel.
    EXPECT_TRUE(o.board.misreadAlways);
    EXPECT_EQ(o.board.diskRetries, 3);
    EXPECT_EQ(o.board.clockSkewS, -3);
    EXPECT_EQ(o.board.temperature, 40);
    // supply is dereferenced, so it holds a value only when --supply was given; "12.6" must parse
    // with a dot as the decimal mark.
    EXPECT_DOUBLE_EQ(*o.board.supply, 12.6);

    SimOptions once;
    // Channel 0 is accepted, while 16 is refused in the list below.
    ASSERT_TRUE(parseSimOptions({"--res-misread", "0"}, once, error)) << error;
    EXPECT_EQ(once.board.misreadChannel, 0);
    EXPECT_FALSE(once.board.misreadAlways);

    // Refused forms: column 4, an empty value, record @0, no '=', channel 16, a decimal comma, and
    // negative retries.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--record-value", "4=1"},
                                                {"--record-value", "3="},
                                                {"--record-value", "3=5@0"},
                                                {"--record-value", "x"},
                                                {"--res-misread", "16"},
                                                {"--supply", "12,6"},
                                                {"--disk-retries", "-1"}}) {
        SimOptions b;
        EXPECT_FALSE(parseSimOptions(bad, b, error)) << bad[0] << " " << bad[1];
        // For these faults the error must name the option (bad[0]), not only the bad value.
        EXPECT_NE(error.find(bad[0]), std::string::npos) << error;
    }
}

// Each case gives the token the error must contain. For a bad value this is the value itself. For
// a missing value it is the option. For --tcp with --link it is --link. For --pace-input without a
// speed it is --baud.
TEST(SimOptions, RefusesBadArguments) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--model", "X"}, "X"},
        {{"--baud"}, "--baud"},
        {{"--baud", "fast"}, "fast"},
        {{"--tcp", "70000"}, "70000"},
        {{"--firmware", "399"}, "399"},
        {{"--bogus"}, "--bogus"},
        {{"--tcp", "0", "--link", "/tmp/l"}, "--link"},
        {{"--pace-input"}, "--baud"},
        {{"--fd-ack", "Ok"}, "--fd-ack"},
        {{"--fd-garble", "0"}, "0"},
        {{"--clock-offset", "1h"}, "1h"},
        {{"--monitor-nak-block", "0"}, "0"},
        {{"--monitor-no-ack", "x"}, "x"},
        {{"--monitor-busy", "-1"}, "-1"},
        {{"--monitor-budget", "10"}, "10"},
    };
    // Every case parses into its own SimOptions and error string, so one case's message cannot
    // satisfy another.
    for (const Case& c : cases) {
        SimOptions o;
        std::string error;
        EXPECT_FALSE(parseSimOptions(c.args, o, error)) << c.mentions;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

// Each check is a plain substring search over the whole help text; SIGUSR1, SIGUSR2 and "samba"
// must appear as well as the option names.
TEST(SimOptions, HelpListsEveryOption) {
    std::string help = simHelpText();
    for (const char* option : {"--model",
                               "--firmware",
                               "--factory",
                               "--strict",
                               "--echo",
                               "--lf",
                               "--slow-loader",
                               "--card",
                               "--flash-out",
                               "--link",
                               "--tcp",
                               "--baud",
                               "--pace-input",
                               "--greet",
                               "--die-with-parent",
                               "--trace",
                               "--trace-file",
                               "--no-reply",
                               "--reply",
                               "--garbage",
                               "--seed",
                               "--split",
                               "--hangup-after",
                               "--hangup-after-received",
                               "--ack-stop",
                               "--fd-ack",
                               "--fd-silent",
                               "--fd-garble",
                               "--clock-offset",
                               "--wave",
                               "SIGUSR1",
                               "SIGUSR2",
                               "--monitor-no-echo",
                               "--monitor-nak-block",
                               "--monitor-no-c",
                               "--monitor-busy",
                               "--monitor-lock-bits",
                               "--monitor-no-ack",
                               "--monitor-silent-after",
                               "--monitor-budget",
                               "samba",
                               "--record-value",
                               "--res-misread",
                               "--res-misread-always",
                               "--disk-retries",
                               "--clock-skew",
                               "--temperature",
                               "--supply",
                               "--extras",
                               "--answer-ver",
                               "--answer-ti",
                               "--report-clock",
                               "--upload-ok",
                               "--answer-help",
                               "--missing-file-reply",
                               "--no-card-reply",
                               "--refusal-reply",
                               "--unknown-reply"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace vorn::boardsim
