// vornctl upload when the cable is pulled in the middle: the test plays the board on a
// pseudo-terminal, sends a few records and closes its side, which hangs the port up as a pulled USB
// adapter does. vornctl ends at once with "link lost" and keeps what it received in the ".part".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "platform/child_process.h"
#include "platform/pty_pair.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string vornctlPath() {
    const char* dir = std::getenv("VORN_BUILD_DIR");
    return std::string(dir ? dir : ".") + "/bin/vornctl";
}

// CPU seconds of the children reaped so far.
double childrenCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

TEST(VornctlLinkLoss, UploadEndsAtOnceWithLinkLostWhenTheBoardSideHangsUp) {
    if (::access(vornctlPath().c_str(), X_OK) != 0) GTEST_SKIP() << "vornctl is not built";
    const fs::path dir = fs::temp_directory_path() / ("vornctl_link_loss_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path host = dir / "data.adc";
    std::ofstream(host, std::ios::binary) << "old\n";
    auto pty = PtyPair::open();
    ASSERT_TRUE(pty);

    const double cpuBefore = childrenCpuSeconds();
    ChildProcess::Options options;
    options.argv = {vornctlPath(), "--port", pty->slavePath(), "upload", "data.adc", "-o", host.string()};
    int error = 0;
    auto child = ChildProcess::start(options, &error);
    ASSERT_TRUE(child) << error;
    ASSERT_NE(pty->readUntil("up data.adc\n", 5000).find("up data.adc\n"), std::string::npos);
    ASSERT_TRUE(pty->write(">001: 1.5\r\n>002: 2.5\r\n"));
    for (int i = 0; i < 300 && readAll(host.string() + ".part").size() < 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const auto pulled = Clock::now();
    pty->closeMaster();
    std::string out, err;
    while (child->running() && Clock::now() - pulled < std::chrono::seconds(30)) {
        child->readStdout(out, 5);
        child->readStderr(err, 5);
    }
    const double endedMs = std::chrono::duration<double, std::milli>(Clock::now() - pulled).count();
    ASSERT_TRUE(child->wait(5000));
    while (child->readStdout(out, 0) > 0) {
    }
    while (child->readStderr(err, 0) > 0) {
    }
    const double cpuS = childrenCpuSeconds() - cpuBefore;
    std::printf("vornctl upload ended %.1f ms after the hang-up; its whole run took %.1f ms of CPU\n", endedMs,
                cpuS * 1000);

    EXPECT_EQ(child->exitStatus(), 1) << out << err;
    EXPECT_LT(endedMs, 2000);  // not the 15 s of silence a dead port used to take
    EXPECT_LT(cpuS, 0.5);      // start-up included; a spinning receive thread burns seconds
    EXPECT_NE((out + err).find("Error: upload stopped (link lost): 2 lines kept in " + host.string() + ".part"),
              std::string::npos)
        << out << err;
    EXPECT_EQ(readAll(host), "old\n");
    EXPECT_EQ(readAll(host.string() + ".part"), "001: 1.5\n002: 2.5\n");
    fs::remove_all(dir);
}

}  // namespace
