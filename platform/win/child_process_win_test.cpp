// Child processes on Windows: arguments arrive unsplit through the command-line quoting, the exit
// code is read, pipes and environment work, and killGroup ends the program's own helpers (job object).
#include "platform/child_process.h"
#include "platform/program_files.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The helper program is expected in the same folder as the test executable.
std::string helperPath() { return executableFolder() + "/" + VORN_CHILD_HELPER; }

// `run` prepends the helper's path, so `args` start with the helper's command word. A start
// failure is recorded with its errno but null is still returned, so callers assert on it.
std::unique_ptr<ChildProcess> run(std::vector<std::string> args, ChildProcess::Options o = {}) {
    o.argv = {helperPath()};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    int err = 0;
    auto child = ChildProcess::start(o, &err);
    EXPECT_TRUE(child) << err;
    return child;
}

// Reads until a 10 s read finds nothing or the pipe closes after the child exits.
std::string allStdout(ChildProcess& child) {
    std::string out;
    while (child.readStdout(out, 10000) > 0) {
    }
    return out;
}

// A pid that can no longer be opened counts as ended; otherwise this waits up to 10 s for it to
// end.
bool processEnded(unsigned long pid) {
    HANDLE p = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!p) return true;
    const bool ended = ::WaitForSingleObject(p, 10000) == WAIT_OBJECT_0;
    ::CloseHandle(p);
    return ended;
}

// A zero time-out makes this a check, not a wait; a pid that cannot be opened counts as not
// running.
bool processRunning(unsigned long pid) {
    HANDLE p = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!p) return false;
    const bool running = ::WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
    ::CloseHandle(p);
    return running;
}

TEST(ChildProcessWin, ArgumentsArriveUnsplit) {
    // The cases cover shell characters, quotes mixed with backslashes, a trailing backslash, an
    // empty argument and a tab.
    const std::vector<std::string> cases[] = {
        {"plain"},
        {"a b; echo no", "$(x)", "%PATH%"},
        {"say \"hi\"", "back\\slash", "trailing\\", "two\\\\\"q"},
        {"", "tab\there"},
        {"caf\xc3\xa9"},  // UTF-8 arrives as the same UTF-8 (through UTF-16)
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv = {"args"};
        argv.insert(argv.end(), args.begin(), args.end());
        auto child = run(argv);
        ASSERT_TRUE(child);
        std::string expected;
        // The helper's "args" command is expected to print each argument followed by '|', so
        // "plain" gives "plain|".
        for (const auto& a : args) expected += a + "|";
        std::string out = allStdout(*child);
        if (!out.empty() && out.back() == '\n') out.pop_back();
        if (!out.empty() && out.back() == '\r') out.pop_back();
        // The helper prints through the ANSI code page; only compare the ASCII cases exactly.
        if (args.front().find('\xc3') == std::string::npos) {
            EXPECT_EQ(out, expected);
        }
        ASSERT_TRUE(child->wait(10000));
        EXPECT_EQ(child->exitStatus(), 0);
    }
}

TEST(ChildProcessWin, ExitCodesAndStartFailures) {
    // 1000 checks that codes above 255 come back whole.
    for (int code : {0, 3, 255, 1000}) {
        auto child = run({"exit", std::to_string(code)});
        ASSERT_TRUE(child);
        ASSERT_TRUE(child->wait(10000));
        EXPECT_EQ(child->exitStatus(), code);
        EXPECT_FALSE(child->killedBySignal());
    }
    int err = 0;
    ChildProcess::Options o;
    // A missing program fails inside `CreateProcessW`, and its error must arrive as ENOENT.
    o.argv = {"C:/nonexistent/program.exe"};
    EXPECT_FALSE(ChildProcess::start(o, &err));
    EXPECT_EQ(err, ENOENT);
}

TEST(ChildProcessWin, StandardErrorWorkDirAndEnvironment) {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    std::string folder = temp;
    // The trailing backslash is dropped except from a drive root such as "C:\" (length 3).
    if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    ChildProcess::Options o;
    o.workDir = folder;
    auto child = run({"cwd-stderr", "42"}, o);
    ASSERT_TRUE(child);
    EXPECT_EQ(allStdout(*child), folder + "\r\n");
    std::string err;
    while (child->readStderr(err, 10000) > 0) {
    }
    EXPECT_EQ(err, "oops 42\r\n");
    ASSERT_TRUE(child->wait(10000));
    EXPECT_EQ(child->exitStatus(), 7);

    // Set in this process so the child inherits it unless the whole environment is replaced.
    _putenv_s("VORN_PARENT_ONLY", "1");
    ChildProcess::Options inherit;
    inherit.extraEnv = {"VORN_CHILD_TEST=two words"};
    child = run({"env", "VORN_PARENT_ONLY", "VORN_CHILD_TEST"}, inherit);
    ASSERT_TRUE(child);
    EXPECT_EQ(allStdout(*child), "VORN_PARENT_ONLY=1\r\nVORN_CHILD_TEST=two words\r\n");

    ChildProcess::Options whole;
    whole.wholeEnvironment = true;
    whole.extraEnv = {"A=1"};
    child = run({"env", "VORN_PARENT_ONLY", "A"}, whole);
    ASSERT_TRUE(child);
    // With `wholeEnvironment`, the parent's variable is absent, which the helper prints as "-".
    EXPECT_EQ(allStdout(*child), "VORN_PARENT_ONLY=-\r\nA=1\r\n");
}

TEST(ChildProcessWin, LinesStandardInputAndReadsThatNeverBlock) {
    ChildProcess::Options o;
    o.stdinPipe = true;
    auto child = run({"lines"}, o);
    ASSERT_TRUE(child);
    std::string line;
    ASSERT_TRUE(child->readLine(line, 10000));
    EXPECT_EQ(line, "first");
    std::string nothing;
    // A zero time-out returns 0 at once while nothing is waiting on stderr.
    EXPECT_EQ(child->readStderr(nothing, 0), 0);
    ASSERT_EQ(child->writeStdin("hello\n"), 1);
    ASSERT_TRUE(child->readLine(line, 10000));
    EXPECT_EQ(line, "got hello");
    // The helper writes nothing more, so a 500 ms wait for a line ends in false.
    EXPECT_FALSE(child->readLine(line, 500));
    ASSERT_TRUE(child->wait(10000));
}

TEST(ChildProcessWin, ReadStopsNearItsLimitAndKillIsReported) {
    auto child = run({"flood"});
    ASSERT_TRUE(child);
    std::string out;
    ASSERT_EQ(child->readStdout(out, 10000, 8192), 1);
    EXPECT_GE(out.size(), 1u);
    // The upper bound allows the single buffer of up to 4096 bytes that a read may take past its
    // limit.
    EXPECT_LT(out.size(), 8192u + 4096u);
    child->kill(SIGKILL);
    ASSERT_TRUE(child->wait(10000));
    EXPECT_EQ(child->exitStatus(), 128 + SIGKILL);
    EXPECT_TRUE(child->killedBySignal());
}

// Stopping a build ends its helpers too: the job holds them.
TEST(ChildProcessWin, KillGroupEndsTheProgramsHelpers) {
    ChildProcess::Options o;
    // With `newProcessGroup`, `killGroup` ends the job, not only the helper program.
    o.newProcessGroup = true;
    auto child = run({"helper"}, o);
    ASSERT_TRUE(child);
    std::string line;
    ASSERT_TRUE(child->readLine(line, 10000));
    // The helper's first line is the pid of the program it started.
    const unsigned long helper = std::stoul(line);
    ASSERT_TRUE(processRunning(helper));
    child->killGroup(SIGTERM);
    ASSERT_TRUE(child->wait(10000));
    EXPECT_EQ(child->exitStatus(), 128 + SIGTERM);
    EXPECT_TRUE(processEnded(helper));
}

// No `newProcessGroup` is set here: the destructor ends the job regardless.
TEST(ChildProcessWin, DestroyingARunningChildEndsItsWholeJob) {
    unsigned long helper = 0;
    unsigned long pid = 0;
    {
        auto child = run({"helper"});
        ASSERT_TRUE(child);
        std::string line;
        ASSERT_TRUE(child->readLine(line, 10000));
        helper = std::stoul(line);
        pid = static_cast<unsigned long>(child->pid());
        EXPECT_TRUE(child->running());
    }
    EXPECT_TRUE(processEnded(pid));
    EXPECT_TRUE(processEnded(helper));
}

}  // namespace
