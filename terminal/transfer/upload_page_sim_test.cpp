// The Upload tab end to end: its 100 ms tick, the receive thread and the upload core against the
// board simulator vornsim (skipped when the build has no vornsim). The board's lines come from its
// "ec" command, one at a time, with page ticks between them, as on a real line.
#include "app/line_order.h"
#include "transfer/upload_page.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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
using namespace std::chrono_literals;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

template <class Pred> bool waitFor(Pred pred, int timeoutMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Every file below root with its content (paths relative to root).
std::map<std::string, std::string> filesBelow(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = readAll(e.path());
    return files;
}

const char* const kOldHostFile = "KEEP-ME line 1\nKEEP-ME line 2\n";

struct UploadPageOnSimulator : ::testing::Test {
    fs::path dir;  // the test's folder; the upload folder is dir/a/b
    fs::path folder;
    SimChild sim;
    RecordingOutput out;
    Catalogue texts;
    BoardSession boardSession{PortDescription{}, SessionOptions{out, texts}};
    Link& link = boardSession.link;
    Receiver& rx = boardSession.rx;
    BoardLinkAdapter adapter{link, rx};
    UploadState upload;
    std::unique_ptr<UploadPage> page;

    void SetUp() override {
        if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
        testQtApp();
        dir = fs::temp_directory_path() / (std::to_string(::getpid()) + "_upload_page_sim");
        fs::remove_all(dir);
        folder = dir / "a" / "b";
        fs::create_directories(folder);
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
        if (!dir.empty()) fs::remove_all(dir);
    }

    // A fresh board (vornsim's options added to the model and trace), upload folder and page: the
    // folder holds only vornlog.adc with kOldHostFile.
    void begin(const std::vector<std::string>& simOptions = {}) {
        page.reset();
        receiverStop(rx);
        portClose(link);
        sim.stop();
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        fs::create_directories(folder);
        fs::create_directories(dir / "card");
        std::ofstream(folder / "vornlog.adc", std::ios::binary) << kOldHostFile;
        std::vector<std::string> args = {"--model", "E", "--trace-file", (dir / "trace.txt").string()};
        args.insert(args.end(), simOptions.begin(), simOptions.end());
        ASSERT_TRUE(sim.start(args));
        link.comText = sim.device();
        link.baudText = "9600";
        ASSERT_EQ(portOpen(link, false), 1);
        receiverStart(rx);
        uploadSetup(upload, folder.string(), "vornlog.adc");
        UploadPageServices sv;
        sv.upload = &upload;
        sv.texts = &texts;
        sv.fastAtStart = false;
        page = std::make_unique<UploadPage>(nullptr, sv);
        page->show();
        out.clear();
    }

    // The board prints one line; returns once the receive thread has handed it to the upload.
    void boardSays(const std::string& line) {
        std::uint64_t before = uploadView(upload).revision;
        std::size_t messages = out.messages().size();
        ASSERT_TRUE(linkWriteText(link, "ec " + line + "\n"));
        ASSERT_TRUE(waitFor([&] { return uploadView(upload).revision != before || out.messages().size() != messages; }))
            << line;
    }
    QLineEdit* field(const char* name) { return page->findChild<QLineEdit*>(name); }
    bool messageHas(const std::string& text) {
        for (const std::string& m : out.messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    std::string messages() {
        std::string s;
        for (const std::string& m : out.messages()) s += m + "\n";
        return s;
    }
};

TEST_F(UploadPageOnSimulator, TransfersWriteOnlyWhereTheyWereStartedFor) {
    struct Case {
        const char* name;
        std::function<void(UploadPageOnSimulator&)> act;
        std::map<std::string, std::string> files;  // the upload folder afterwards
        std::string message;                       // a message printed
    } cases[] = {
        {"board-initiated capture over several ticks",
         [](UploadPageOnSimulator& t) {
             t.boardSays("up cap5.adc");
             t.page->tick();
             t.boardSays(">cap line 1");
             t.page->tick();
             t.boardSays(">cap line 2");
             t.page->tick();
             t.boardSays("Upload end cap5.adc, 2 lines");
             t.page->tick();
             EXPECT_EQ(t.field("hostFile")->text().toStdString(), "cap5.adc");
         },
         {{"vornlog.adc", kOldHostFile}, {"cap5.adc", "cap line 1\ncap line 2\n"}},
         "upload cap5.adc -> " + (folder / "cap5.adc").string() + ": 2 lines"},
        {"typed Host File leaving the folder",
         [](UploadPageOnSimulator& t) {
             QLineEdit* host = t.field("hostFile");
             host->selectAll();
             QTest::keyClicks(host, "../../y.adc");
             t.page->tick();
             QTest::mouseClick(t.page->findChild<QPushButton*>("startUpload"), Qt::LeftButton);
             t.page->tick();
             EXPECT_FALSE(uploadActive(t.upload));
         },
         {{"vornlog.adc", kOldHostFile}},
         "Error: host file ../../y.adc must lie inside " + folder.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin();
        c.act(*this);
        EXPECT_FALSE(uploadActive(upload));
        EXPECT_EQ(filesBelow(folder), c.files) << messages();
        EXPECT_FALSE(fs::exists(dir / "y.adc"));
        EXPECT_EQ(filesBelow(dir / "a").size(), c.files.size());  // nothing beside the folder
        EXPECT_TRUE(messageHas(c.message)) << messages();
        // The board was never asked for a file: every line came from "ec".
        EXPECT_EQ(readAll(dir / "trace.txt").find("rx: up "), std::string::npos);
    }
}

// Start with a board file the board does not send (missing, or no card at all), in both open
// modes, onto the existing host file and onto a new name: whatever the board's words, nothing is
// written or created, no ".part" stays, and the terminal shows the board's line and an error line.
TEST_F(UploadPageOnSimulator, AMissingBoardFileWritesNothing) {
    const fs::path card = dir / "card";
    struct Board {
        std::vector<std::string> options;
        const char* says;
    } boards[] = {
        {{"--card", card.string()}, "file not found"},
        {{"--card", card.string(), "--missing-file-reply", "Error no such file"}, "Error no such file"},
        {{"--card", card.string(), "--missing-file-reply", "nothing called that here"}, "nothing called that here"},
        {{}, "no card"},
    };
    for (const Board& b : boards)
        for (const char* hostName : {"vornlog.adc", "fresh.adc"})
            for (const char* mode : {"appendFile", "createFile"}) {
                SCOPED_TRACE(std::string(b.says) + ", " + hostName + ", " + mode);
                begin(b.options);
                std::ofstream(card / "other.adc") << "2024:03:01 10:00:00\t1\n";
                QLineEdit* host = field("hostFile");
                host->setText(QString::fromLatin1(hostName));
                field("targetFile")->setText(QStringLiteral("nosuch.adc"));
                page->findChild<QAbstractButton*>(mode)->click();
                page->tick();
                QTest::mouseClick(page->findChild<QPushButton*>("startUpload"), Qt::LeftButton);
                ASSERT_TRUE(waitFor([&] {
                    page->tick();
                    return !uploadActive(upload);
                })) << messages();
                page->tick();
                EXPECT_EQ(filesBelow(folder), (std::map<std::string, std::string>{{"vornlog.adc", kOldHostFile}}));
                EXPECT_TRUE(messageHas(b.says)) << messages();
                EXPECT_TRUE(messageHas("Error: the board sent no data for nosuch.adc; " + (folder / hostName).string() +
                                       " was not written"))
                    << messages();
                EXPECT_FALSE(messageHas("upload nosuch.adc -> ")) << messages();
                EXPECT_NE(readAll(dir / "trace.txt").find("rx: up nosuch.adc"), std::string::npos);
            }
}

}  // namespace
