// The ROM-monitor entries of VornTerm: the mode toggle with its check mark, the USB probe, the
// baud-detection entry on a closed port, and the download hook's handling of the mode flag.
#include "transfer/samba_feature.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/term_context.h"
#include "transfer/fake_samba_monitor.h"
#include "transfer/fake_transfer_link.h"
#include "transfer/feature_host_rig.h"
#include "transfer/test_qt_app.h"
#include "transfer/transfer_thread.h"
#include "platform/serial_port_names.h"
#include "transfer/usb_port_probe.h"

namespace {

namespace fs = std::filesystem;

// The rig supplies host, rx and out, and each test starts with the feature's commands already
// installed.
struct SambaFeatureFixture : ::testing::Test, FeatureHostRig {
    void SetUp() override { samba.install(host); }
    SambaFeature samba;
};

TEST_F(SambaFeatureFixture, SambaEntryTogglesTheModeAndItsCheckMark) {
    QWidget window;
    auto* entry = new QAction(&window);
    entry->setCheckable(true);
    // Only id 851 resolves to an action, so this entry is the one the toggle's check mark must
    // follow.
    host.action = [entry](int id) { return id == 851 ? entry : nullptr; };
    // Starting from off, three toggles give on, off, on, and each one must print its own
    // "Rssamba=" line.
    for (int expected : {1, 0, 1}) {
        host.commands.at(851)("");
        EXPECT_EQ(sambaModeOn(rx), expected == 1);
        EXPECT_EQ(entry->isChecked(), expected == 1);
        EXPECT_EQ(out.lines.back(), "Rssamba=" + std::to_string(expected));
    }
}

TEST_F(SambaFeatureFixture, OpenComListsEachUsbDeviceOrSaysThereIsNone) {
    host.commands.at(853)("");
    // The expected output depends on the USB serial devices present on the machine that runs the
    // test.
    if (usbSerialPorts().empty()) {
        EXPECT_TRUE(out.has("No USB serial device")) << out.all();
    } else {
        for (const std::string& d : usbSerialPorts()) EXPECT_TRUE(out.has(d + ": ")) << out.all();
    }
}

TEST_F(SambaFeatureFixture, SambaInitNeedsAnOpenPort) {
    // The rig's link is not open, so the command must stop with the message and send nothing.
    host.commands.at(852)("");
    EXPECT_TRUE(out.has("Port is not open")) << out.all();
}

TEST_F(SambaFeatureFixture, BinbDownloadHoldsTheModeOnlyForItsDuration) {
    const fs::path dir = fs::temp_directory_path() / (std::to_string(::getpid()) + "_samba_feature");
    fs::create_directories(dir);
    std::ofstream(dir / "fw.binb", std::ios::binary) << std::string(600, 'x');
    std::ofstream(dir / "fw.bin", std::ios::binary) << std::string(600, 'y');
    struct Case {
        const char* file;
        bool modeBefore;
        bool modeAfter;
    };
    // A "binb" image ends with the mode off whether it started on or off; a "bin" image started in
    // the mode leaves it on.
    const Case cases[] = {{"fw.binb", false, false}, {"fw.binb", true, false}, {"fw.bin", true, true}};
    for (const Case& c : cases) {
        FakeSambaMonitor board;
        bool modeDuring = false;
        rx.extraLineEnd = c.modeBefore ? '#' : 0;
        // The progress callback runs during the download, so it samples the flag while
        // sambaFeatureDownload still holds it.
        host.progressText = [&](const std::string&) { modeDuring = sambaModeOn(rx); };
        EXPECT_EQ(sambaFeatureDownload(host, board, (dir / c.file).string()), 1) << out.all();
        EXPECT_TRUE(modeDuring) << c.file;
        EXPECT_EQ(sambaModeOn(rx), c.modeAfter) << c.file;
        // 600 bytes fill three pages of 256 bytes, the last one only partly.
        EXPECT_EQ(board.pagesWritten.size(), 3u);
        EXPECT_EQ(board.gpnvm, 4u);
    }
    fs::remove_all(dir);
}

}  // namespace
