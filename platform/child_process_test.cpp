// Child process started from an argument vector, with pipes and a decoded exit status.
#include "platform/child_process.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Starts argv with the given options; a failed start is reported with its errno and returns
// nullptr, so each caller still asserts on the result.
std::unique_ptr<ChildProcess> run(std::vector<std::string> argv, ChildProcess::Options o = {}) {
    o.argv = std::move(argv);
    int err = 0;
    auto child = ChildProcess::start(o, &err);
    EXPECT_TRUE(child) << err;
    return child;
}

// Reads until the pipe ends (-1) or 5 s pass without output (0).
std::string allStdout(ChildProcess& child) {
    std::string out;
    while (child.readStdout(out, 5000) > 0) {
    }
    return out;
}

TEST(ChildProcess, ExitStatusIsDecodedAndNeverZeroOnFailure) {
    struct Case {
        std::string script;
        int status;
        bool signalled;
    };
    // In the last two cases the shell kills itself, so the status comes from the signal: 128 + 9
    // and 128 + 15.
    const Case cases[] = {
        {"exit 0", 0, false},
        {"exit 3", 3, false},
        {"kill -9 $$", 128 + SIGKILL, true},
        {"kill -TERM $$", 128 + SIGTERM, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto child = run({"/bin/sh", "-c", c.script});
        ASSERT_TRUE(child);
        ASSERT_TRUE(child->wait(10000));
        EXPECT_EQ(child->exitStatus(), c.status);
        EXPECT_EQ(child->killedBySignal(), c.signalled);
    }
}

TEST(ChildProcess, ArgumentsReachTheProgramUnsplitAndOutputIsRead) {
    // No shell runs, so ';' and '$(x)' reach printf as plain text and the argument with a space
    // stays whole.
    auto child = run({"printf", "%s|%s\\n", "a b; echo no", "$(x)"});
    ASSERT_TRUE(child);
    EXPECT_EQ(allStdout(*child), "a b; echo no|$(x)\n");
    ASSERT_TRUE(child->wait(10000));
    EXPECT_EQ(child->exitStatus(), 0);
}

TEST(ChildProcess, StandardErrorAndWorkDirAndEnvironment) {
    ChildProcess::Options o;
    o.workDir = "/tmp";
    o.extraEnv = {"VORN_CHILD_TEST=42"};
    // Standard error has its own pipe here (mergeStderr is false), so only pwd's line is on
    // standard output.
    auto child = run({"/bin/sh", "-c", "pwd; echo oops $VORN_CHILD_TEST >&2; exit 7"}, o);
    ASSERT_TRUE(child);
    EXPECT_EQ(allStdout(*child), "/tmp\n");
    std::string err;
    while (child->readStderr(err, 5000) > 0) {
    }
    EXPECT_EQ(err, "oops 42\n");
    ASSERT_TRUE(child->wait(10000));
    EXPECT_EQ(child->exitStatus(), 7);
}

TEST(ChildProcess, LinesAndStandardInput) {
    ChildProcess::Options o;
    o.stdinPipe = true;
    auto child = run({"/bin/sh", "-c", "echo first; read x; echo got $x"}, o);
    ASSERT_TRUE(child);
    std::string line;
    ASSERT_TRUE(child->readLine(line, 10000));
    EXPECT_EQ(line, "first");
    ASSERT_EQ(child->writeStdin("hello\n"), 1);
    ASSERT_TRUE(child->readLine(line, 10000));
    EXPECT_EQ(line, "got hello");
    // After "got hello" the shell exits, the pipe ends and readLine returns false before its
    // time-out.
    EXPECT_FALSE(child->readLine(line, 2000));
    ASSERT_TRUE(child->wait(10000));
}

TEST(ChildProcess, MissingProgramFailsToStart) {
    int err = 0;
    ChildProcess::Options o;
    o.argv = {"/nonexistent/program"};
    EXPECT_FALSE(ChildProcess::start(o, &err));
    EXPECT_EQ(err, ENOENT);
}

TEST(ChildProcess, DestroyingARunningChildKillsIt) {
    pid_t pid;
    {
        auto child = run({"sleep", "30"});
        ASSERT_TRUE(child);
        pid = child->pid();
        EXPECT_TRUE(child->running());
    }
    // Signal 0 only checks the pid; it fails because the destructor killed and reaped the child.
    EXPECT_NE(::kill(pid, 0), 0);
}

TEST(ChildProcess, WholeEnvironmentPassesOnlyTheGivenDefinitions) {
    ::setenv("VORN_PARENT_ONLY", "1", 1);
    ChildProcess::Options o;
    o.wholeEnvironment = true;
    // Output order follows extraEnv; VORN_PARENT_ONLY, set in this process, must not appear.
    o.extraEnv = {"A=1", "PATH=/usr/bin:/bin", "B=two words"};
    auto child = run({"/usr/bin/env"}, o);
    ASSERT_TRUE(child);
    EXPECT_EQ(allStdout(*child), "A=1\nPATH=/usr/bin:/bin\nB=two words\n");
    ASSERT_TRUE(child->wait(10000));
    EXPECT_EQ(child->exitStatus(), 0);
}

TEST(ChildProcess, ReadWithoutTimeOutNeverBlocks) {
    auto child = run({"/bin/sh", "-c", "read x; echo got $x"}, [] {
        ChildProcess::Options o;
        o.stdinPipe = true;
        return o;
    }());
    ASSERT_TRUE(child);
    std::string out;
    // A time-out of 0 returns at once while the shell still waits for input.
    EXPECT_EQ(child->readStdout(out, 0), 0);  // nothing yet, and no wait for it
    EXPECT_EQ(child->readStderr(out, 0), 0);
    ASSERT_EQ(child->writeStdin("x\n"), 1);
    EXPECT_EQ(allStdout(*child), "got x\n");
    child->wait(10000);
}

// A child that writes without pause does not hold the reader: a read stops near its limit.
TEST(ChildProcess, ReadStopsNearItsLimit) {
    auto child = run({"/usr/bin/yes"});
    ASSERT_TRUE(child);
    std::string out;
    ASSERT_EQ(child->readStdout(out, 10000, 8192), 1);
    EXPECT_GE(out.size(), 1u);
    // yes never pauses, so the read stops on its limit; a single read of 4096 bytes can pass the
    // limit, hence the upper bound.
    EXPECT_LT(out.size(), 8192u + 4096u);
    child->kill(SIGKILL);
    child->wait(10000);
}

// A zombie counts as ended (its new parent may be slow to reap it).
bool ended(pid_t pid) {
    // The state letter follows the last ')', found with rfind because the command name may itself
    // hold ')'.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// Stopping a build ends its helpers too: the group gets the signal.
TEST(ChildProcess, KillGroupEndsTheChildsHelpers) {
    ChildProcess::Options o;
    o.newProcessGroup = true;
    auto child = run({"/bin/sh", "-c", "sleep 60 & echo $!; wait"}, o);
    ASSERT_TRUE(child);
    std::string line;
    ASSERT_TRUE(child->readLine(line, 10000));
    // The shell printed its background job's pid; its group id equals the child's pid, so it
    // shares the new group.
    const pid_t helper = static_cast<pid_t>(std::stol(line));
    EXPECT_EQ(::getpgid(helper), child->pid());
    child->killGroup(SIGTERM);
    ASSERT_TRUE(child->wait(10000));
    EXPECT_EQ(child->exitStatus(), 128 + SIGTERM);
    // The helper ends too (it is not our child: poll until it is gone).
    bool gone = false;
    // Up to 1000 tries of 10 ms, about 10 s.
    for (int i = 0; i < 1000 && !gone; ++i) {
        gone = ::kill(helper, 0) != 0 || ended(helper);
        if (!gone) ::usleep(10000);
    }
    EXPECT_TRUE(gone);
}

}  // namespace
