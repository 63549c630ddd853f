// The compile tab: settings at creation, Run with its progress texts and the download after a
// build, refusals of that download, Stop, "recover", the make-file choice and source references.
#include "transfer/compile_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "transfer/test_qt_app.h"

namespace {

using namespace std::chrono_literals;

// Each test fills the settings map and the optional folder set first and then calls make(). The
// page is built with lambdas over these members, so every setting the page reads or writes passes
// through the map, and every progress text, download and recover call is recorded for the checks.
struct CompilePageFixture : ::testing::Test {
    Catalogue texts;
    std::map<std::string, std::string> settings;
    std::vector<std::string> progress;
    std::vector<std::string> downloads;
    int recovers = 0;
    std::optional<std::set<std::string>> folders;  // the folders that exist; unset: no check
    std::unique_ptr<CompilePage> page;

    void make() {
        testQtApp();
        CompilePageServices sv;
        sv.texts = &texts;
        // std::map::operator[] inserts an empty value for an unknown key, so a setting the test
        // never set reads as "" and then shows up in the map.
        sv.settingGet = [this](const std::string& k) { return settings[k]; };
        sv.settingSet = [this](const std::string& k, const std::string& v) { settings[k] = v; };
        sv.programFolder = "/opt/vorn/bin";
        sv.progressText = [this](const std::string& t) { progress.push_back(t); };
        sv.download = [this](const std::string& p) { downloads.push_back(p); };
        sv.recover = [this] { ++recovers; };
        // folders is read here, once. While it is unset, folderExists stays empty and the page
        // gets no way to check folders.
        if (folders) sv.folderExists = [this](const std::string& f) { return folders->count(f) > 0; };
        page = std::make_unique<CompilePage>(nullptr, std::move(sv));
    }
    // Runs the command the way the tab's timer would. It calls tick() until building() turns
    // false, at most 3000 times 5 ms, which is about 15 s. It asserts the build ended before
    // pumping the event queue.
    void runToEnd(const std::string& command) {
        page->cmdEdit()->setText(QString::fromStdString(command));
        page->run();
        for (int i = 0; i < 3000 && page->building(); ++i) {
            page->tick();
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_FALSE(page->building());
        QCoreApplication::processEvents();  // the posted download
    }
};

// programFolder "/opt/vorn/bin" gives the root "/opt/vorn", so all three defaults point below it.
// The fourth slot stays empty, and the auto-download box starts unchecked.
TEST_F(CompilePageFixture, CreationStoresTheDefaultEnvironment) {
    make();
    EXPECT_EQ(settings["CompileEnv1"], "PATH=/opt/vorn/firmware/arm/bin:/usr/local/bin:/usr/bin:/bin");
    EXPECT_EQ(settings["CompileEnv2"], "ARMCC=\"/opt/vorn/firmware/arm\"");
    EXPECT_EQ(settings["CompileEnv3"], "PIKORACC=\"/opt/vorn/firmware/avr\"");
    EXPECT_EQ(settings["CompileEnv4"], "");
    EXPECT_TRUE(page->outputPane()->toPlainText().contains("Use this tab to compile your own firmware."));
    EXPECT_FALSE(page->autoBox()->isChecked());

    // Editing the box stores its lines right away, one per slot. A slot left over from the
    // defaults ("CompileEnv3") is cleared, not kept.
    page->envEdit()->setPlainText("A=1\nB=2");
    EXPECT_EQ(settings["CompileEnv1"], "A=1");
    EXPECT_EQ(settings["CompileEnv2"], "B=2");
    EXPECT_EQ(settings["CompileEnv3"], "");
}

// An empty command line and a working folder that does not exist are refused with a message, not a
// silent "Exit= 0"; the environment's missing folders show under it and after a failed build.
TEST_F(CompilePageFixture, RefusalsAndMissingFoldersAreNamed) {
    // Only "/tmp" exists, so every default folder under /opt/vorn counts as missing. The working
    // folder passes the check.
    folders = {"/tmp"};
    settings["CompileDir"] = "/tmp";
    make();
    auto* hint = page->findChild<QLabel*>(QStringLiteral("environmentHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text().toStdString(), "Missing folder: /opt/vorn/firmware/arm/bin (PATH)\n"
                                          "Missing folder: /opt/vorn/firmware/arm (ARMCC)\n"
                                          "Missing folder: /opt/vorn/firmware/avr (PIKORACC)");
    // When its folder is missing, the ARMCC default is stored empty instead of quoted.
    EXPECT_EQ(settings["CompileEnv2"], "ARMCC=");

    // Both the empty and the all-blank command line are refused. The pane holds only the refusal
    // after each try, so no earlier text is left in front of it.
    for (const char* blank : {"", "   "}) {
        page->cmdEdit()->setText(QString::fromLatin1(blank));
        page->run();
        EXPECT_FALSE(page->building());
        EXPECT_EQ(page->outputPane()->toPlainText().toStdString(), "Run refused: the command line is empty\n");
    }
    // A refused run sends no "Compiling" progress text.
    EXPECT_TRUE(progress.empty());

    // The folder check happens before start, so a missing working folder ends in the page's own
    // message and not in a failed exec.
    page->dirEdit()->setText(QStringLiteral("/nowhere/fw"));
    page->cmdEdit()->setText(QStringLiteral("true"));
    page->run();
    EXPECT_FALSE(page->building());
    EXPECT_EQ(page->outputPane()->toPlainText().toStdString(),
              "Error: the working directory /nowhere/fw does not exist\n");
    EXPECT_TRUE(progress.empty());

    // The hint follows the box as it is edited. The PATH here names only system folders, so only
    // ARMCC is listed.
    page->envEdit()->setPlainText("PATH=/usr/bin:/bin\nARMCC=/gone/arm");
    EXPECT_EQ(hint->text().toStdString(), "Missing folder: /gone/arm (ARMCC)");
    page->dirEdit()->setText(QStringLiteral("/tmp"));
    runToEnd("exit 3");
    EXPECT_EQ(progress.back(), "Exit= 3");
    // After a non-zero exit, the page names the environment's missing folders at the end of the
    // output.
    EXPECT_TRUE(page->outputPane()->toPlainText().endsWith(QStringLiteral("Missing folder: /gone/arm (ARMCC)\n")))
        << page->outputPane()->toPlainText().toStdString();
    // Once nothing is missing, the hint is hidden instead of showing an empty text.
    page->envEdit()->setPlainText("PATH=/usr/bin:/bin");
    EXPECT_TRUE(hint->isHidden());
}

TEST_F(CompilePageFixture, DownloadOnlyAfterExitZero) {
    settings["CompileBin"] = "/Work/Fw/Board.HEX";  // kept as typed, never lower-cased
    settings["CompileDir"] = "/tmp";
    make();
    // Auto-download is switched on, so the only thing that decides the download is the exit code.
    page->autoBox()->setChecked(true);
    struct Case {
        const char* command;
        const char* exit;
        bool downloads;
    };
    // 137 is 128 + SIGKILL (9): a build killed by a signal must not read as success, even though
    // the shell's own exit status is lost.
    const Case cases[] = {
        {"exit 2", "Exit= 2", false},
        {"kill -KILL $$", "Exit= 137", false},
        {"echo built", "Exit= 0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        downloads.clear();
        progress.clear();
        runToEnd(c.command);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front(), "Compiling");
        EXPECT_EQ(progress.back(), c.exit);
        // Only the clean exit leads to a download, and then to exactly one, with the path exactly
        // as stored.
        EXPECT_EQ(downloads.size(), c.downloads ? 1u : 0u);
        if (c.downloads) {
            EXPECT_EQ(downloads[0], "/Work/Fw/Board.HEX");
        }
        // Each run clears the pane and starts it with the command line as typed.
        EXPECT_TRUE(page->outputPane()->toPlainText().startsWith(QString::fromLatin1(c.command) + "\n"));
    }
    EXPECT_TRUE(page->outputPane()->toPlainText().contains("built"));
    // After a finished build, the duration label holds a text.
    EXPECT_FALSE(page->durationLabel()->text().isEmpty());

    // Not checked: no download after a good build.
    page->autoBox()->setChecked(false);
    downloads.clear();
    // Auto-download is now off, so this good build gets no download.
    runToEnd("true");
    EXPECT_TRUE(downloads.empty());
}

// Stop during a 60 s sleep must end the build well before the tick limit (about 15 s).
TEST_F(CompilePageFixture, StopEndsTheBuild) {
    settings["CompileDir"] = "/tmp";
    make();
    page->autoBox()->setChecked(true);
    page->cmdEdit()->setText("sleep 60");
    page->run();
    ASSERT_TRUE(page->building());
    // stop() only asks the build to end. The ticks that follow poll the run until its end is seen.
    page->stop();
    for (int i = 0; i < 3000 && page->building(); ++i) {
        page->tick();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(page->building());
    // 143 is 128 + SIGTERM (15), the signal stop() sends first.
    EXPECT_EQ(progress.back(), "Exit= 143");
    QCoreApplication::processEvents();
    // The queued events are processed, and still no download arrives for a stopped build, even
    // with auto-download on.
    EXPECT_TRUE(downloads.empty());
}

// The command line "recover" is handled by the page itself: the recover service runs once and no
// shell is started.
TEST_F(CompilePageFixture, RecoverRunsNoCommand) {
    make();
    page->cmdEdit()->setText("recover");
    page->run();
    EXPECT_EQ(recovers, 1);
    EXPECT_FALSE(page->building());
}

// The chosen file's folder becomes CompileDir, and only the last word of the old command is
// replaced by the new file name.
TEST_F(CompilePageFixture, MakeFileChoiceStoresBothSettings) {
    settings["CompileCmd"] = "make -f old.mak";
    make();
    page->chooseMakeFilePath("/x/y/new.mak");
    EXPECT_EQ(settings["CompileDir"], "/x/y");
    EXPECT_EQ(settings["CompileCmd"], "make -f new.mak");
}

// No folderExists is given here, so the missing folder is found only when starting the shell
// fails.
TEST_F(CompilePageFixture, BadFolderShowsTheError) {
    settings["CompileDir"] = "/no/such/folder";
    make();
    page->cmdEdit()->setText("true");
    page->run();
    EXPECT_FALSE(page->building());
    // The failure reaches the pane as an exec error, and building() is already false.
    EXPECT_TRUE(page->outputPane()->toPlainText().contains("Error exec = "))
        << page->outputPane()->toPlainText().toStdString();
}

// A reference is a path, then ':' and a line number, optionally followed by a column. The "In file
// included from" line and make's own messages give no reference.
TEST(CompileSourceReference, Lines) {
    struct Case {
        const char* line;
        bool found;
        const char* path;
        int number;
    };
    const Case cases[] = {
        {"main.c:12: error: x undeclared", true, "main.c", 12}, {"src/io.c:7:3: warning: unused", true, "src/io.c", 7},
        {"/abs/a.h:100: note", true, "/abs/a.h", 100},          {"make: *** [all] Error 2", false, "", 0},
        {"In file included from x.c:3:", false, "", 0},         {"Exit: 2", false, "", 0},
    };
    for (const Case& c : cases) {
        SourceReference ref;
        EXPECT_EQ(findSourceReference(c.line, ref), c.found) << c.line;
        if (c.found) {
            EXPECT_EQ(ref.path, c.path);
            EXPECT_EQ(ref.line, c.number);
        }
    }
}

}  // namespace

#include "core/settings.h"
#include "core/term_context.h"
#include "transfer/compile_feature.h"
#include "transfer/fake_transfer_link.h"
#include "transfer/feature_host_rig.h"
#include "transfer/transfer_thread.h"

#include <condition_variable>

namespace {

// "recover" never writes into a running transfer: it is a transfer job of its own and says so
// when another one holds the thread.
TEST(CompileFeature, RecoverWaitsForARunningTransfer) {
    Settings settings = settingsMake();
    FeatureHostRig rig;
    // The structured binding names the rig's parts in the order the rig declares them; ctx gets
    // the real settings before the feature is installed.
    auto& [out, texts, session, link, rx, transfer, ctx, host] = rig;
    ctx.settings = &settings;
    struct NoDownload : FirmwareDownloader {
        int downloadImage(const std::string&) override { return 0; }
    } firmware;
    CompileFeature compile(firmware);
    compile.install(host);
    // Installing the feature registers transfer job 709, host commands 805 and 708, and page
    // factory 5. The test checks they are there before using them.
    ASSERT_TRUE(transfer.jobs.count(709));
    ASSERT_TRUE(host.commands.count(805));
    ASSERT_TRUE(host.commands.count(708));
    // The factory returns a raw page without a parent, so the unique_ptr owns it and deletes it at
    // the end of the test.
    std::unique_ptr<CompilePage> page(static_cast<CompilePage*>(host.pages[5](nullptr)));

    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // Job 703 blocks on the condition variable until release is set, so the transfer thread stays
    // busy for as long as the test needs.
    transfer.jobs[703] = [&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
    };
    // transferStart returns 1 when the job was taken. From then on, currentCommand is 703 until
    // the job returns.
    ASSERT_EQ(transferStart(transfer, 703), 1);
    page->cmdEdit()->setText("recover");
    page->run();
    // "recover" is refused with a message while another job holds the thread. The running job is
    // left untouched.
    EXPECT_TRUE(out.has("Error: \"recover\" waits until the transfer has ended")) << out.all();
    EXPECT_EQ(transfer.currentCommand.load(), 703);
    {
        // release has to be set under the mutex and notified before transferJoin; otherwise the
        // join would wait forever on the blocked job.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    transferJoin(transfer);

    // Clear (805) empties the build output too.
    host.commands[805]("");
    EXPECT_TRUE(page->outputPane()->toPlainText().isEmpty());
}

}  // namespace
