// The firmware download and the data upload end to end: VornTerm's link and receive thread against
// the board simulator vornsim on a pseudo-terminal (skipped when the build has no vornsim).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/line_order.h"
#include "check_values.h"
#include "core/receiver.h"
#include "core/recording_output.h"
#include "core/sim_child.h"
#include "platform/serial_port.h"
#include "transfer/banner_recognition.h"
#include "transfer/board_link_adapter.h"
#include "transfer/data_upload.h"
#include "transfer/firmware_download.h"
#include "transfer/firmware_image.h"
#include "transfer/test_images.h"
#include "session/board_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vorn::check;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, which the
// tests compare against.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Polls `pred` every 20 ms until it holds and returns true, or returns false once `timeoutMs` has
// passed. A predicate that already holds returns at once, and the last check can fall up to 20 ms
// before the deadline.
template <class Pred> bool waitFor(Pred pred, int timeoutMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// One card record: a time stamp whose minutes and seconds come from i / 60 and i % 60, then a tab,
// i.5, a tab and 2·i. For example, i = 75 ends in "10:01:15\t75.5\t150". The first 20 characters
// are the stamp plus its tab, and these make the resume point checked below.
std::string cardLine(int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "2024:03:01 10:%02d:%02d\t%d.5\t%d", i / 60, i % 60, i, 2 * i);
    return buf;
}

// The members build in declaration order, so `out` and `texts` exist before `boardSession` takes
// them. `link` and `rx` are references into that session, and `adapter` wraps both of them.
struct TransfersOnSimulator : ::testing::Test {
    fs::path dir;
    SimChild sim;
    RecordingOutput out;
    Catalogue texts;
    BoardSession boardSession{PortDescription{}, SessionOptions{out, texts}};
    Link& link = boardSession.link;
    Receiver& rx = boardSession.rx;
    BoardLinkAdapter adapter{link, rx};
    DownloadMode mode;
    LocalBoardIdentity board;
    UploadState upload;
    std::mutex linesMutex;
    std::vector<std::string> lines;

    // A skipped test leaves `dir` empty, and TearDown then removes nothing.
    void SetUp() override {
        if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
        // The process id and the test name make the folder unique for each test, and the
        // remove_all clears what an earlier run left behind.
        dir =
            fs::temp_directory_path() / (std::to_string(::getpid()) + "_transfers_sim_" +
                                         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "card");
        fs::create_directories(dir / "host");
        upload.link = &adapter;
        upload.out = &out;
        upload.texts = &texts;
        // While an upload is active, the receiver is switched to capturing. The two subscriptions
        // below that use NotDuringFileUpload then get no lines, so `lines` only holds what the
        // board printed outside uploads.
        upload.activeChanged = [this](bool active) { rx.capturing = active; };
        uploadSetup(upload, (dir / "host").string(), "vornlog.adc");
        rx.subscribeLines(
            line_order::kUpload, [this](const std::string& l) { uploadLine(upload, l); }, LineDelivery::Always);
        rx.subscribeLines(
            line_order::kBootBanner, [this](const std::string& l) { recogniseBanner(mode, board, l, "VornLog"); },
            LineDelivery::NotDuringFileUpload);
        rx.subscribeLines(
            line_order::kConfiguration,
            [this](const std::string& l) {
                std::lock_guard lock(linesMutex);
                lines.push_back(l);
            },
            LineDelivery::NotDuringFileUpload);
    }
    // Order matters here: the receive thread stops before the port it reads is closed, and the
    // simulator goes last.
    void TearDown() override {
        receiverStop(rx);
        portClose(link);
        sim.stop();
        if (!dir.empty()) fs::remove_all(dir);
    }

    // The simulator's pseudo-terminal becomes the link's port at the given baud rate. portOpen
    // must return 1 before the receive thread starts on it.
    void connect(std::vector<std::string> args, int baud) {
        ASSERT_TRUE(sim.start(args)) << SimChild::programPath();
        link.comText = sim.device();
        link.baudText = std::to_string(baud);
        ASSERT_EQ(portOpen(link, false), 1);
        receiverStart(rx);
    }
    // Reads the baud rate actually set on the descriptor rather than the link's cached value,
    // under the link mutex because the download switches the port from another path. It gives -1
    // while no port is open.
    int portBaud() {
        std::lock_guard lock(link.mutex);
        return link.port ? readLineState(link.port->fd()).baud : -1;
    }
    bool sawLine(const std::string& text) {
        std::lock_guard lock(linesMutex);
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    // The download shares `mode` and `board` with the banner subscription, so what the receive
    // thread recognises is what the download sees.
    FirmwareDownload download() {
        FirmwareDownload d;
        d.link = &adapter;
        d.out = &out;
        d.texts = &texts;
        d.mode = &mode;
        d.board = &board;
        return d;
    }
    // Writes `content` into the test folder and returns the full path for downloadImage or a
    // check.
    std::string write(const std::string& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
        return (dir / name).string();
    }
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

// 31744 bytes is 0x7c00, and the expected 248 pages make 128 bytes per page.
TEST_F(TransfersOnSimulator, HexImageReachesTheFlashOfAModelEBoard) {
    fs::path flash = dir / "flash.bin";
    connect({"--model", "E", "--flash-out", flash.string()}, 9600);
    board.set('E', "VornLog E v1404");
    auto image = sealedHexImage(31744, kCheckModelE);
    std::string path = write("app_e.hex", writeIntelHex(image));

    std::vector<int> baudDuring;
    FirmwareDownload d = download();
    // Each progress report samples the port's real baud rate, which shows when the switch to the
    // faster rate and the return from it happen.
    d.progress = [&](const std::string&) { baudDuring.push_back(portBaud()); };
    EXPECT_EQ(downloadImage(d, path), 1) << messages();

    ASSERT_FALSE(baudDuring.empty());
    EXPECT_EQ(baudDuring.front(), 9600);  // progress "0" comes before the switch
    for (std::size_t i = 1; i < baudDuring.size(); ++i) ASSERT_EQ(baudDuring[i], 115200) << i;
    EXPECT_EQ(portBaud(), 9600);
    // Both the descriptor and the link's cached rate must be back at 9600 once downloadImage
    // returns.
    EXPECT_EQ(link.currentBaud.load(), 9600);
    EXPECT_TRUE(out.waitForMessage("31744(0x7c00) bytes, 248 pages written", 1000)) << messages();
    ASSERT_TRUE(waitFor([&] { return fs::exists(flash); }));
    EXPECT_EQ(readAll(flash), asText(image));
    // Receiving is enabled again after the download gave the link back to the receive thread.
    EXPECT_TRUE(rx.receiveEnable.load());
    // The download held the link: the receive thread never saw the banner.
    EXPECT_FALSE(sawLine("Download E"));
}

// With --slow-loader the simulator behaves as the older boot loader. No progress sample may see
// anything other than 9600 baud.
TEST_F(TransfersOnSimulator, HexImageThroughTheOlderLoaderStaysAt9600) {
    fs::path flash = dir / "flash.bin";
    connect({"--model", "E", "--slow-loader", "--flash-out", flash.string()}, 9600);
    board.set('E', "VornLog E v1404");
    auto image = sealedHexImage(31744, kCheckModelE, 11);
    std::string path = write("app_e.hex", writeIntelHex(image, 255));
    std::vector<int> baudDuring;
    FirmwareDownload d = download();
    d.progress = [&](const std::string&) { baudDuring.push_back(portBaud()); };
    EXPECT_EQ(downloadImage(d, path), 1) << messages();
    for (int b : baudDuring) ASSERT_EQ(b, 9600);
    ASSERT_TRUE(waitFor([&] { return fs::exists(flash); }));
    EXPECT_EQ(readAll(flash), asText(image));
}

// A model F image sent to a board known as model E must fail before anything is sent.
TEST_F(TransfersOnSimulator, ImageForAnotherBoardIsRefusedWithNothingSent) {
    connect({"--model", "E"}, 9600);
    board.set('E', "VornLog E v1404");
    std::string path = write("app_f.hex", writeIntelHex(sealedHexImage(63488, kCheckModelF)));
    FirmwareDownload d = download();
    EXPECT_EQ(downloadImage(d, path), 0);
    EXPECT_TRUE(out.waitForMessage("Error: File is not for this board", 100)) << messages();
    // Lines the program sent are logged with a leading ">", and rfind(">", 0) tests only that
    // prefix, so any logged command fails here.
    for (const std::string& l : out.log()) EXPECT_EQ(l.rfind(">", 0), std::string::npos) << l;
    // The board still runs its application: it lists its configuration after its identity.
    sendCommand(rx, "conf");
    EXPECT_TRUE(waitFor([&] { return sawLine("VornLog E v1404"); }, 5000));
}

// After 10 acknowledgements the simulator answers no more. The 500 ms acknowledgement timeout
// makes the failure come quickly.
TEST_F(TransfersOnSimulator, BinaryImageWhoseAcknowledgementsStopFailsWithoutGo) {
    connect({"--model", "S", "--ack-stop", "10"}, 115200);
    board.set('S', "VornLog S v1404");
    auto image = sealedBinaryImage(248 * 256, kCheckModelS);
    std::string path = write("app_s.bin", asText(image));
    FirmwareDownload d = download();
    d.ackTimeoutMs = 500;
    EXPECT_EQ(downloadImage(d, path), 0);
    EXPECT_TRUE(out.waitForMessage("Error no reply (4/-1)", 100)) << messages();
    EXPECT_TRUE(out.waitForMessage("Download failed", 100)) << messages();
    // No "go" may be sent after the failure, so the board stays in its boot loader.
    for (const std::string& l : out.log()) EXPECT_NE(l, ">go\n") << l;
    // No progress line of 2816 bytes may appear.
    EXPECT_EQ(out.count("2816(0x"), 0) << messages();
    // Still in the boot loader: no identity line (the board prints one after "go").
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(sawLine("VornLog S v1404"));
}

// The time (ms of the simulator's clock) of the first received chunk after `after` that begins with
// `start`, from a --trace-file; -1 when there is none.
double receivedAt(const std::string& trace, const std::string& start, double after = -1) {
    // Trace lines read "<time> rx: <data>", and lines without " rx: " are skipped. rx + 5 is the
    // first data character. For example, "812.4 rx: dl\n" gives 812.4 for start "dl". The
    // comparison is strict, so the default -1 still accepts time 0. A prefix that is not a number
    // throws from stod.
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t rx = line.find(" rx: ");
        if (rx == std::string::npos) continue;
        double t = std::stod(line.substr(0, rx));
        if (t > after && line.compare(rx + 5, start.size(), start) == 0) return t;
    }
    return -1;
}

TEST_F(TransfersOnSimulator, FirstBlockLeavesNoSoonerThanTheBootLoaderWaits) {
    // A boot loader may print its banner before it is ready: the waits after "dl" are minimums,
    // measured here by the board's own receive times.
    struct Case {
        const char* model;
        int baud;
        bool hex;
        double minimumMs;  // hex: 500 + 500 ms and the first 100 ms pause; binary: 1000 ms
    } cases[] = {{"E", 9600, true, 1100}, {"S", 115200, false, 1000}};
    // Each case connects again on the same fixture, so the end of the loop body repeats TearDown's
    // steps by hand.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        fs::path trace = dir / (std::string("trace_") + c.model + ".txt");
        connect({"--model", c.model, "--trace-file", trace.string()}, c.baud);
        board.set(c.model[0], std::string("VornLog ") + c.model + " v1404");
        std::string path = c.hex ? write("app.hex", writeIntelHex(sealedHexImage(31744, kCheckModelE)))
                                 : write("app.bin", asText(sealedBinaryImage(248 * 256, kCheckModelS)));
        FirmwareDownload d = download();
        EXPECT_EQ(downloadImage(d, path), 1) << messages();

        std::string text;
        // Waits until the trace file shows any received block, because the simulator may write its
        // trace after downloadImage has returned.
        ASSERT_TRUE(waitFor([&] {
            text = readAll(trace);
            return receivedAt(text, ":") > 0;
        }));
        // The trace writes the newline as the two characters backslash and n, so the search text
        // is escaped to match.
        double dl = receivedAt(text, "dl\\n");
        double firstBlock = receivedAt(text, ":", dl);
        ASSERT_GT(dl, 0) << text.substr(0, 400);
        ASSERT_GT(firstBlock, 0) << text.substr(0, 400);
        // For example, with "dl" received at 200 ms, the first model E block must come no sooner
        // than 1300 ms.
        EXPECT_GE(firstBlock - dl, c.minimumMs);

        receiverStop(rx);
        portClose(link);
        sim.stop();
        // Clears what the previous case's banner stored in `mode`, so the next case's download
        // starts without it.
        mode.record.store(nullptr);
    }
}

// The card file ends its records in CRLF, and the host file is expected with LF only.
TEST_F(TransfersOnSimulator, TextUploadThenResumeAppendsOnlyNewLines) {
    std::string card;
    for (int i = 0; i < 50; ++i) card += cardLine(i) + "\r\n";
    std::ofstream(dir / "card" / "vornlog.adc", std::ios::binary) << card;
    // --upload-ok: the board's "ok" tells the test that the board is ready for the next command.
    connect({"--model", "E", "--card", (dir / "card").string(), "--upload-ok"}, 9600);

    UploadRequest r;
    r.targetName = r.hostName = "vornlog.adc";
    r.append = false;
    ASSERT_EQ(uploadStart(upload, r), 1);
    // uploadStart returns once the command is out, and the upload then finishes on the receive
    // thread.
    ASSERT_TRUE(waitFor([&] { return !uploadActive(upload); })) << messages();
    fs::path host = dir / "host" / "vornlog.adc";
    std::string expected;
    for (int i = 0; i < 50; ++i) expected += cardLine(i) + "\n";
    EXPECT_EQ(readAll(host), expected);
    EXPECT_TRUE(out.waitForMessage("upload vornlog.adc -> " + host.string() + ": 50 lines", 100)) << messages();
    // A completed upload leaves no ".part" file beside the host file.
    EXPECT_FALSE(fs::exists(host.string() + ".part"));
    // The board's "ok" after its end line comes before the next command.
    ASSERT_TRUE(waitFor([&] { return sawLine("ok"); }, 5000));

    // Ten more records on the card; the upload resumes after the last time stamp of the host file.
    std::ofstream more(dir / "card" / "vornlog.adc", std::ios::binary | std::ios::app);
    for (int i = 50; i < 60; ++i) more << cardLine(i) << "\r\n";
    more.close();
    // Re-reads the state after the host file has grown, which yields the resume point that is read
    // next.
    uploadRefresh(upload);
    r.append = true;
    r.loadFrom = uploadView(upload).resumePoint;
    // The resume point is record 49's time stamp plus its tab (20 characters), the last record now
    // on the host.
    EXPECT_EQ(r.loadFrom, cardLine(49).substr(0, 20));
    ASSERT_EQ(uploadStart(upload, r), 1);
    ASSERT_TRUE(waitFor([&] { return !uploadActive(upload); })) << messages();
    for (int i = 50; i < 60; ++i) expected += cardLine(i) + "\n";
    EXPECT_EQ(readAll(host), expected);
    EXPECT_TRUE(out.waitForMessage("upload vornlog.adc -> " + host.string() + ": 10 lines", 100)) << messages();
}

TEST_F(TransfersOnSimulator, BinaryUploadAt115200ReturnsToTheOldBaud) {
    std::string card;
    // The bytes (i·37) & 0xFF run through every byte value, including CR, LF and zero, so a
    // text-mode conversion would change the file.
    for (int i = 0; i < 3000; ++i) card += static_cast<char>((i * 37) & 0xFF);
    std::ofstream(dir / "card" / "log.bin", std::ios::binary) << card;
    connect({"--model", "E", "--card", (dir / "card").string(), "--upload-ok"}, 9600);

    UploadRequest r;
    r.targetName = r.hostName = "log.bin";
    r.append = false;
    r.binary = true;
    r.fast = true;
    ASSERT_EQ(uploadStart(upload, r), 1);
    // With `fast` set, the port is already at 115200 when uploadStart returns.
    EXPECT_EQ(portBaud(), 115200);
    ASSERT_TRUE(waitFor([&] { return !uploadActive(upload); })) << messages();
    EXPECT_EQ(readAll(dir / "host" / "log.bin"), card);
    // The board's "ok" after the upload brings both sides back to 9600.
    EXPECT_TRUE(waitFor([&] { return portBaud() == 9600; }, 5000)) << messages();
    EXPECT_EQ(link.currentBaud.load(), 9600);
    sendCommand(rx, "conf");
    EXPECT_TRUE(waitFor([&] { return sawLine("VornLog E v1404"); }, 5000)) << messages();
}

TEST_F(TransfersOnSimulator, BoardGivenPathIsRefused) {
    // The board offers a file whose name climbs out of the upload folder (here: its echo of a line).
    connect({"--model", "E", "--echo"}, 9600);
    linkWriteText(link, "up ../../x\n");
    EXPECT_TRUE(out.waitForMessage("Error: upload file name ../../x refused", 5000)) << messages();
    EXPECT_FALSE(uploadActive(upload));
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "x"));
    // Checks that the refused name created nothing in the test folder, in its parent or in the
    // host folder.
    EXPECT_EQ(fs::directory_iterator(dir / "host"), fs::directory_iterator());
}

TEST_F(TransfersOnSimulator, LinkBreakingMidUploadKeepsThePartFile) {
    std::string card;
    for (int i = 0; i < 400; ++i) card += cardLine(i) + "\r\n";
    std::ofstream(dir / "card" / "vornlog.adc", std::ios::binary) << card;
    fs::path host = dir / "host" / "vornlog.adc";
    // The host file already holds "old\n", and with `append` set the ".part" starts as a copy of
    // it and receives the new records after it.
    std::ofstream(host, std::ios::binary) << "old\n";
    // Paced at 115200 baud, so the line goes while the file is being sent.
    connect({"--model", "E", "--baud", "115200", "--card", (dir / "card").string(), "--hangup-after", "5000"}, 115200);

    UploadRequest r;
    r.targetName = r.hostName = "vornlog.adc";
    r.append = true;
    ASSERT_EQ(uploadStart(upload, r), 1);
    // The main window's tick: the watchdog closes a hung-up port, the upload sees its link gone.
    ASSERT_TRUE(waitFor([&] {
        portWatchdog(link);
        uploadCheckLink(upload);
        return !uploadActive(upload);
    })) << messages();
    // Only the ".part" receives records, so the host file keeps its old content when the link is
    // lost.
    EXPECT_EQ(readAll(host), "old\n");  // the host file is left as it was
    ASSERT_TRUE(fs::exists(host.string() + ".part"));
    std::string part = readAll(host.string() + ".part");
    EXPECT_EQ(part.substr(0, 4), "old\n");
    // The link breaks mid-upload, so the ".part" holds fewer bytes than the card file.
    EXPECT_LT(part.size(), card.size());
    EXPECT_TRUE(out.waitForMessage("Error: upload stopped (link lost): ", 100)) << messages();
    EXPECT_TRUE(messageHas(" lines kept in " + host.string() + ".part, board file vornlog.adc")) << messages();
    // The success line must not appear for an upload that was stopped.
    EXPECT_EQ(out.count("upload vornlog.adc -> "), 0) << messages();
}

}  // namespace
