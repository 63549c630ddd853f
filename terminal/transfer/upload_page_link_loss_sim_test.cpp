// The Upload tab when the board's device vanishes in the middle of an upload (a pulled USB
// adapter): the board simulator vornsim serves the card file paced at 9600 baud behind a fixed
// symbolic link, and its device goes and comes back on signals. The main window's tick is played
// here: the page's tick, then the port watchdog, every 100 ms. Skipped without vornsim.
#include "app/line_order.h"
#include "transfer/upload_page.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "core/receiver.h"
#include "core/recording_output.h"
#include "core/sim_child.h"
#include "transfer/board_link_adapter.h"
#include "transfer/test_qt_app.h"
#include "session/board_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double processCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct UploadPageLinkLoss : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / (std::to_string(::getpid()) + "_upload_link_loss");
    SimChild sim;
    RecordingOutput out;
    Catalogue texts;
    UploadState upload;  // before the link and the thread: the thread stops before it goes
    BoardSession boardSession{PortDescription{}, SessionOptions{out, texts}};
    Link& link = boardSession.link;
    Receiver& rx = boardSession.rx;
    BoardLinkAdapter adapter{link, rx};
    std::unique_ptr<UploadPage> page;

    void SetUp() override {
        if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
        testQtApp();
        fs::remove_all(dir);
        fs::create_directories(dir / "card");
        upload.link = &adapter;
        upload.out = &out;
        upload.texts = &texts;
        upload.activeChanged = [this](bool active) { rx.capturing = active; };
        rx.subscribeLines(
            line_order::kUpload, [this](const std::string& l) { uploadLine(upload, l); }, LineDelivery::Always);
    }
    void TearDown() override {
        page.reset();
        receiverStop(rx);
        portClose(link);
        sim.stop();
        fs::remove_all(dir);
    }
    // One tick of the main window: the visible page's work, then the port watchdog.
    void tick() {
        page->tick();
        portWatchdog(link);
    }
    template <class Pred> bool tickUntil(Pred done, int ticks = 100) {
        for (int i = 0; i < ticks && !done(); ++i) {
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return done();
    }
    std::string messages() {
        std::string s;
        for (const std::string& m : out.messages()) s += m + "\n";
        return s;
    }
};

TEST_F(UploadPageLinkLoss, VanishedDeviceEndsTheUploadAtOnceAndTheWatchdogReopensIt) {
    std::string card;
    for (int i = 0; i < 400; ++i) card += ">" + std::to_string(100 + i) + ": " + std::to_string(i) + ".5\t1\r\n";
    std::ofstream(dir / "card" / "vornlog.adc", std::ios::binary) << card;
    const fs::path host = dir / "vornlog.adc";
    std::ofstream(host, std::ios::binary) << "old\n";
    const fs::path name = dir / "vornport";
    ASSERT_TRUE(
        sim.start({"--model", "E", "--baud", "9600", "--card", (dir / "card").string(), "--link", name.string()}));
    link.comText = name.string();
    link.baudText = "9600";
    ASSERT_EQ(portOpen(link, false), 1);
    receiverStart(rx);
    uploadSetup(upload, dir.string(), "vornlog.adc");
    UploadPageServices sv;
    sv.upload = &upload;
    sv.texts = &texts;
    sv.fastAtStart = false;
    page = std::make_unique<UploadPage>(nullptr, sv);
    page->show();
    QTest::mouseClick(page->findChild<QPushButton*>("startUpload"), Qt::LeftButton);
    ASSERT_TRUE(uploadActive(upload)) << messages();
    ASSERT_TRUE(tickUntil([&] { return uploadView(upload).lineCount >= 5; })) << messages();
    out.clear();

    // The device goes; the outage lasts 1.5 s, ticking as the main window does.
    const double cpuBefore = processCpuSeconds();
    const auto pulled = Clock::now();
    sim.signal(SIGUSR1);
    for (auto nextTick = pulled + std::chrono::milliseconds(100);
         uploadActive(upload) && Clock::now() - pulled < std::chrono::seconds(20);) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (Clock::now() >= nextTick) {
            tick();
            nextTick += std::chrono::milliseconds(100);
        }
    }
    const double endedMs = std::chrono::duration<double, std::milli>(Clock::now() - pulled).count();
    while (Clock::now() - pulled < std::chrono::milliseconds(1500)) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double windowS = std::chrono::duration<double>(Clock::now() - pulled).count();
    const double cpuS = processCpuSeconds() - cpuBefore;
    std::printf(
        "Upload tab: upload ended %.1f ms after the device vanished; CPU %.1f ms in a %.2f s outage (%.1f %%)\n",
        endedMs, cpuS * 1000, windowS, 100 * cpuS / windowS);

    EXPECT_FALSE(uploadActive(upload));
    EXPECT_LT(endedMs, 2000);
    EXPECT_LT(cpuS, 0.05 * windowS);
    const int kept = uploadView(upload).lineCount;
    EXPECT_EQ(out.count("Error: upload stopped (link lost): " + std::to_string(kept) + " lines kept in " +
                        host.string() + ".part, board file vornlog.adc"),
              1)
        << messages();
    EXPECT_EQ(out.count("COM error "), 1) << messages();
    EXPECT_EQ(out.count("close com"), 1) << messages();
    // The page's check in the tick that first saw the loss ended it, not one tick after the
    // watchdog had closed the port.
    const std::vector<std::string> said = out.messages();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front().rfind("Error: upload stopped (link lost): ", 0), 0u) << messages();
    EXPECT_FALSE(linkIsOpen(link));
    EXPECT_EQ(readAll(host), "old\n");
    const std::string part = readAll(host.string() + ".part");
    EXPECT_EQ(part.substr(0, 4), "old\n");
    EXPECT_GE(kept, 5);
    EXPECT_LT(part.size(), card.size());

    // The device comes back: the watchdog opens the same device at the same rate.
    out.clear();
    sim.signal(SIGUSR2);
    ASSERT_TRUE(tickUntil([&] { return linkIsOpen(link); })) << messages();
    EXPECT_EQ(out.messages(), std::vector<std::string>{"open " + name.string() + ":9600,n,8,1"});
    EXPECT_FALSE(linkHungUp(link));
}

}  // namespace
