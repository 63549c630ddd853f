// The compile tab's core: settings texts, make-file choice, output rendering, line-wise polling,
// the build run (environment, exit codes, stop) and the "recover" sequence.
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "transfer/compile_output.h"
#include "transfer/compile_run.h"
#include "transfer/compile_settings.h"
#include "transfer/fake_transfer_link.h"
#include "transfer/recover_sequence.h"

namespace {

using namespace std::chrono_literals;

// Each case gives a command, a chosen path, and the expected folder and command. Backslashes count
// as slashes, and a name with blanks, ';' or a quote becomes one quoted shell word.
TEST(CompileSettings, MakeFileChoice) {
    struct Case {
        const char* command;
        const char* path;
        const char* dir;
        const char* expected;
    };
    const Case cases[] = {
        {"make -f old.mak", "/x/y/new.mak", "/x/y", "make -f new.mak"},
        {"", "/x/y/new.mak", "/x/y", "make -Bf new.mak"},
        {"build", "/x/y/new.mak", "/x/y", "make -Bf new.mak"},
        {"make -C a -f old.mak", "C:\\w\\fw.mak", "C:/w", "make -C a -f fw.mak"},
        {"make -f old.mak", "/x/my board.mak", "/x", "make -f 'my board.mak'"},
        {"make -f old.mak", "/x/a;rm -rf ~.mak", "/x", "make -f 'a;rm -rf ~.mak'"},
        {"", "/x/it's.mak", "/x", "make -Bf 'it'\\''s.mak'"},
        {"", "/top.mak", "/", "make -Bf top.mak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MakeFileChoice m = chooseMakeFile(c.command, c.path);
        EXPECT_EQ(m.workDir, c.dir);
        EXPECT_EQ(m.command, c.expected);
    }
}

TEST(CompileSettings, InstallationRoot) {
    EXPECT_EQ(installationRoot("/opt/vorn/bin"), "/opt/vorn");
    EXPECT_EQ(installationRoot("/opt/vorn/bin/term"), "/opt/vorn");
    EXPECT_EQ(installationRoot("C:\\vorn\\term"), "C:/vorn");
    EXPECT_EQ(installationRoot("/opt/vorn"), "/opt/vorn");
}

// The defaults must survive a round trip: the text split back gives the three lines without their
// CRLF, and an empty fourth slot.
TEST(CompileSettings, DefaultEnvironmentLines) {
    CompileEnv none;
    const std::string text = environmentText(none, "/opt/vorn");
    EXPECT_EQ(text, "PATH=/opt/vorn/firmware/arm/bin:/usr/local/bin:/usr/bin:/bin\r\n"
                    "ARMCC=\"/opt/vorn/firmware/arm\"\r\n"
                    "PIKORACC=\"/opt/vorn/firmware/avr\"\r\n");
    const CompileEnv stored = splitEnvironment(text);
    EXPECT_EQ(stored[0], "PATH=/opt/vorn/firmware/arm/bin:/usr/local/bin:/usr/bin:/bin");
    EXPECT_EQ(stored[1], "ARMCC=\"/opt/vorn/firmware/arm\"");
    EXPECT_EQ(stored[2], "PIKORACC=\"/opt/vorn/firmware/avr\"");
    EXPECT_EQ(stored[3], "");

    // A name that merely ends in PATH keeps the PATH default away (the text is searched as a whole).
    CompileEnv own;
    // Stored definitions keep their slot order (ARMCC from slot 0 before LIBPATH from slot 4).
    // Only the PIKORACC default is added.
    own[4] = "LIBPATH=/l";
    own[0] = "ARMCC=/a";
    EXPECT_EQ(environmentText(own, "/r"), "ARMCC=/a\r\nLIBPATH=/l\r\nPIKORACC=\"/r/firmware/avr\"\r\n");
}

// Defaults that name folders which do not exist are left out and named; a failed build can name
// every missing folder the definitions hold.
TEST(CompileSettings, MissingDefaultFoldersAreLeftOutAndNamed) {
    const std::set<std::string> folders = {"/opt/vorn/firmware/avr", "/home/me/tools"};
    const FolderExists exists = [&folders](const std::string& f) { return folders.count(f) > 0; };
    std::vector<MissingFolder> missing;
    // Only the avr folder exists, so PATH drops its tools folder and ARMCC stays empty. The two
    // missing folders are listed in the order the defaults are built.
    EXPECT_EQ(environmentText(CompileEnv{}, "/opt/vorn", exists, &missing),
              "PATH=/usr/local/bin:/usr/bin:/bin\r\nARMCC=\r\nPIKORACC=\"/opt/vorn/firmware/avr\"\r\n");
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].variable, "PATH");
    EXPECT_EQ(missing[0].folder, "/opt/vorn/firmware/arm/bin");
    EXPECT_EQ(missing[1].variable, "ARMCC");
    EXPECT_EQ(missing[1].folder, "/opt/vorn/firmware/arm");

    CompileEnv env;
    env[0] = "PATH=/home/me/tools:/gone/bin:/usr/bin:/bin";
    env[1] = "ARMCC=\"/opt/vorn/firmware/arm\"";
    env[2] = "PIKORACC=/opt/vorn/firmware/avr";
    env[3] = "OPT=-O2";
    env[4] = "ARMCC=";
    // Only /gone/bin and the quoted ARMCC folder are missing; "-O2", the empty ARMCC and the
    // system PATH folders are never checked.
    const auto named = missingFolders(env, exists);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].variable + " " + named[0].folder, "PATH /gone/bin");
    EXPECT_EQ(named[1].variable + " " + named[1].folder, "ARMCC /opt/vorn/firmware/arm");
    EXPECT_TRUE(missingFolders(env, {}).empty());  // no check without a way to look
}

TEST(CompileSettings, EnvironmentSplitsAtCrOrLf) {
    // CRLF, LF, lone CR, blank lines, leading spaces and tabs all separate definitions, so the
    // first nine lines fill the nine slots.
    const CompileEnv env = splitEnvironment("A=1\r\n  B=2\n\n\tC=3\rD=4\nE=5\nF=6\nG=7\nH=8\nI=9\nJ=10\n");
    EXPECT_EQ(env[0], "A=1");
    EXPECT_EQ(env[1], "B=2");
    EXPECT_EQ(env[2], "C=3");
    EXPECT_EQ(env[3], "D=4");
    EXPECT_EQ(env[8], "I=9");  // the tenth is not kept
    CompileEnv withJunk = env;
    withJunk[5] = "no equals sign";
    withJunk[6] = "=x";
    // "no equals sign" and "=x" are left out, while the others keep their slot order.
    const auto defs = environmentDefinitions(withJunk);
    EXPECT_EQ(defs, (std::vector<std::string>{"A=1", "B=2", "C=3", "D=4", "E=5", "H=8", "I=9"}));
}

TEST(CompileOutput, Rendering) {
    struct Case {
        const char* bytes;
        const char* shown;
    };
    // CRLF, CR and LF all show as one LF. Other control bytes appear as '^' plus a letter, such as
    // 0x01 as ^A and ESC as ^[, while the tab is kept. "\r\r\n" is two breaks: a lone CR, then a
    // CRLF.
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"}, {"a\nb\n", "a\nb\n"},         {"a\rb", "a\nb"},
        {"x\x01y", "x^Ay"},       {"t\tu\x1b[0m", "t\tu^[[0m"}, {"\r\r\n", "\n\n"},
    };
    for (const Case& c : cases) {
        CompileOutput out;
        out.append(c.bytes);
        EXPECT_EQ(out.text(), c.shown) << c.bytes;
    }
    // CR at the end of one piece and LF at the start of the next are one break.
    CompileOutput split;
    split.append("a\r");
    split.append("\nb");
    EXPECT_EQ(split.text(), "a\nb");
}

// Past the limit the oldest text goes and the note says so; the newest lines stay.
TEST(CompileOutput, KeepsTheTailWhenFull) {
    CompileOutput out;
    // 3000 lines are more than kMaxChars can hold, so the head is dropped and the text starts with
    // the note and then a whole line. lineBreaks still counts all 3000.
    for (int i = 0; i < 3000; ++i) out.append("line " + std::to_string(i) + "\n");
    const std::string text = out.text();
    EXPECT_TRUE(out.truncated());
    EXPECT_LE(text.size(), CompileOutput::kMaxChars);
    EXPECT_EQ(text.rfind("[output truncated]\nline ", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find("line 2999\n"), std::string::npos);
    EXPECT_EQ(out.lineBreaks(), 3000u);
}

TEST(CompileOutput, PartialLineOnePollLater) {
    PipeLines p;
    // A partial line is held for one take and handed on in the next. "abc" is held at first sight
    // and joined with the "def" that arrives afterwards.
    p.add("one\ntw");
    EXPECT_EQ(p.take(), "one\n");
    EXPECT_EQ(p.take(), "tw");  // waited one poll
    p.add("abc");
    EXPECT_EQ(p.take(), "");  // first sight: wait
    p.add("def\nxy");
    EXPECT_EQ(p.take(), "abcdef\n");
    EXPECT_EQ(p.take(), "xy");
    EXPECT_TRUE(p.empty());
}

// Polls a run as the tab's timer does until it ends (generous limit); returns the output text.
std::string pollToEnd(CompileRun& run, CompileOutput& out) {
    // Up to 3000 polls 10 ms apart (about 30 s) before the test gives up on the build.
    for (int i = 0; i < 3000; ++i) {
        if (run.poll(out)) return out.text();
        std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "the build did not end";
    return out.text();
}

TEST(CompileRun, EnvironmentIsExactlyTheStoredDefinitions) {
    CompileRun run;
    int error = 0;
    ASSERT_TRUE(run.start("env", "/", {"PATH=/usr/bin:/bin", "ARMCC=\"/r/firmware/arm\"", "X=1"}, &error)) << error;
    CompileOutput out;
    const std::string text = pollToEnd(run, out);
    // Exactly our definitions; the shell itself adds only its PWD.
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Lines starting with "PWD=" and the line "env" are dropped. What remains is sorted, so the
    // check does not depend on the order env prints in.
    for (std::string l; std::getline(in, l);)
        if (l.rfind("PWD=", 0) != 0 && l != "env") lines.push_back(l);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"ARMCC=\"/r/firmware/arm\"", "PATH=/usr/bin:/bin", "X=1"})) << text;
    EXPECT_EQ(run.exitCode(), 0);
}

TEST(CompileRun, ExitCodesAndWorkingFolder) {
    struct Case {
        const char* command;
        int code;
        const char* output;
    };
    // The working folder is /tmp, standard error reaches the output too, a build killed by SIGKILL
    // reads 137, and output without a final newline is still handed on at the end.
    const Case cases[] = {
        {"pwd", 0, "/tmp\n"},
        {"echo err >&2; exit 2", 2, "err\n"},
        {"kill -KILL $$", 137, ""},
        {"printf 'no end'", 0, "no end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CompileRun run;
        int error = 0;
        ASSERT_TRUE(run.start(c.command, "/tmp", {"PATH=/usr/bin:/bin"}, &error));
        CompileOutput out;
        EXPECT_EQ(pollToEnd(run, out), c.output);
        EXPECT_EQ(run.exitCode(), c.code);
        EXPECT_FALSE(run.running());
    }
}

TEST(CompileRun, MissingFolderIsAnError) {
    CompileRun run;
    int error = 0;
    // A missing working folder fails start itself with a non-zero errno, and no run is left
    // behind.
    EXPECT_FALSE(run.start("true", "/no/such/folder", {}, &error));
    EXPECT_NE(error, 0);
    EXPECT_FALSE(run.running());
}

TEST(CompileRun, StopEndsTheBuildAndItsHelpers) {
    CompileRun run;
    int error = 0;
    // A background sleep and a foreground one. Stopping the group must end both, or the wait would
    // hold the build for 60 s.
    ASSERT_TRUE(run.start("sleep 60 & sleep 60; wait", "/tmp", {"PATH=/usr/bin:/bin"}, &error));
    CompileOutput out;
    run.poll(out);
    run.stop();
    pollToEnd(run, out);
    EXPECT_EQ(run.exitCode(), 128 + SIGTERM);
}

TEST(RecoverSequence, BytesAndLinkHandshake) {
    FakeTransferLink link;
    // The byte fed in answers the sequence. The test checks the four leading bytes and 256 bytes
    // of 0xFF that are written, one take of the link, the link released afterwards and the fed
    // byte consumed.
    link.feed("\x06");
    EXPECT_EQ(sendRecoverSequence(link, 1), 1);
    std::string expected("\x06\x00\x00\x80", 4);
    expected += std::string(256, '\xFF');
    EXPECT_EQ(link.written, expected);
    EXPECT_EQ(link.takes, 1);
    EXPECT_FALSE(link.linkTaken);
    EXPECT_TRUE(link.incoming.empty());
}

}  // namespace
