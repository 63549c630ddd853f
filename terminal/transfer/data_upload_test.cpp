// Data upload driven line by line, as the receive thread drives it: the host file, resuming, the
// binary form, the fast baud switch, names from the board, and uploads that do not complete.
#include "transfer/data_upload.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>
#include <fstream>
#include <sstream>

#include "transfer/fake_transfer_link.h"
#include "transfer/record_ring.h"
#include "transfer/upload_prefix.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes, so the "\r\n" and zero bytes written by the binary form compare
// exactly.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds a text record whose first 20 characters are a time stamp with its tab; i gives minutes
// and seconds, e.g. i = 75 gives "2024:03:01 10:01:15\t75.5\t150", and i = 49 the stamp
// "2024:03:01 10:00:49\t" that the first test expects as resume point.
std::string dataLine(int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "2024:03:01 10:%02d:%02d\t%d.5\t%d", i / 60, i % 60, i, i * 2);
    return buf;
}

// Each test runs against a fresh folder under the temp directory, named by process id and test
// name, with "up" as the upload folder; TearDown removes it again.
class DataUploadTest : public ::testing::Test {
protected:
    fs::path dir;
    FakeTransferLink link;
    MessageRecorder out;
    Catalogue texts;
    UploadState s;
    std::vector<bool> activeFlags;

    void SetUp() override {
        dir =
            fs::temp_directory_path() / (std::to_string(::getpid()) + "_upload_" +
                                         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "up");
        s.link = &link;
        s.out = &out;
        s.texts = &texts;
        // Records every active flag the upload reports, so tests can check that a start gives true
        // and an end false, each once.
        s.activeChanged = [this](bool a) { activeFlags.push_back(a); };
        uploadSetup(s, (dir / "up").string(), "vornlog.adc");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Load-from comes from the current view, so once an upload has stored a time-stamped record
    // the next request resumes after it, as the page's field would.
    UploadRequest request(bool append = true) {
        UploadRequest r;
        r.targetName = "vornlog.adc";
        r.hostName = "vornlog.adc";
        r.append = append;
        UploadView v = uploadView(s);
        r.loadFrom = v.resumePoint;
        return r;
    }
    // The ">" marker makes uploadLine treat each line as a record; i runs from "from" up to, but
    // not including, "to".
    void lines(int from, int to) {
        for (int i = from; i < to; ++i) uploadLine(s, ">" + dataLine(i));
    }
    fs::path host() const { return dir / "up" / "vornlog.adc"; }
};

TEST_F(DataUploadTest, TextUploadStoresLinesWithoutTheMarker) {
    // Create mode with no resume point yet: the command carries only the target name.
    ASSERT_EQ(uploadStart(s, request(false)), 1);
    EXPECT_EQ(link.texts, std::vector<std::string>{"up vornlog.adc\n"});
    EXPECT_TRUE(uploadActive(s));
    lines(0, 50);
    // Until the end line the records sit only in the ".part" file; the host file does not exist
    // yet.
    EXPECT_TRUE(fs::exists(host().string() + ".part"));
    EXPECT_FALSE(fs::exists(host()));
    // A line without ">" that is not the echo of the sent command ends the upload, and the ".part"
    // is renamed onto the host file.
    uploadLine(s, "ok");
    EXPECT_FALSE(uploadActive(s));
    std::string expected;
    for (int i = 0; i < 50; ++i) expected += dataLine(i) + "\n";
    EXPECT_EQ(readAll(host()), expected);
    EXPECT_FALSE(fs::exists(host().string() + ".part"));
    EXPECT_TRUE(out.has("upload vornlog.adc -> " + host().string() + ": 50 lines")) << out.all();
    EXPECT_EQ(activeFlags, (std::vector<bool>{true, false}));
    // The resume point follows the last stored time-stamped record: 20 characters, tab included.
    EXPECT_EQ(uploadView(s).resumePoint, "2024:03:01 10:00:49\t");
}

// The page's progress line: bytes, rate and elapsed time; with the size from a card listing seen
// before, the share and the time left; a resumed upload does not claim the whole file's share.
TEST_F(DataUploadTest, ProgressForAnUnknownAndAKnownFileSize) {
    std::int64_t now = 1000;
    // A fake clock makes elapsed time and rate exact.
    s.clockMs = [&now] { return now; };
    EXPECT_EQ(uploadView(s).progress, "");  // nothing before the first upload
    ASSERT_EQ(uploadStart(s, request(false)), 1);
    now += 2000;
    // A text record counts its data plus one line end: 99 + 1 = 100 bytes over 2000 ms gives 50
    // B/s.
    uploadLine(s, ">" + std::string(99, 'x'));  // 100 bytes with its line end
    EXPECT_EQ(uploadView(s).progress, "100 B received, 50 B/s, 0:02 elapsed");
    uploadLine(s, "ok");
    now += 60000;  // the figures stay those of the upload's end
    // After the end the view measures up to the last line's time, 3000 - 1000 = 2000 ms, so the
    // figures do not age.
    EXPECT_EQ(uploadView(s).progress, "100 B received, 50 B/s, 0:02 elapsed");

    // With no upload active, this line is taken as the card listing of the target, giving the 400
    // bytes used as the total below.
    uploadLine(s, "VORNLOG  ADC 400");  // the user listed the card
    ASSERT_EQ(uploadStart(s, request(false)), 1);
    now += 1000;
    uploadLine(s, ">" + std::string(99, 'x'));
    // 100 of 400 is 25 %; 100 bytes in 1000 ms is 100 B/s, and the 300 bytes left at that rate
    // take 3 seconds.
    EXPECT_EQ(uploadView(s).progress, "100 B of 400 B (25 %), 100 B/s, 0:01 elapsed, 0:03 left");
    uploadLine(s, "ok");

    UploadRequest resumed = request(true);
    // A non-empty Load-from marks the upload as resumed, so the listed size is no longer given as
    // its total.
    resumed.loadFrom = "2024:03:01 10:00:00 ";
    ASSERT_EQ(uploadStart(s, resumed), 1);
    now += 1000;
    uploadLine(s, ">" + dataLine(1));
    EXPECT_EQ(uploadView(s).progress.find(" of "), std::string::npos) << uploadView(s).progress;
    uploadLine(s, "ok");
}

TEST_F(DataUploadTest, ResumeSendsTheLastTimeStampAndSkipsRecordsAlreadyStored) {
    // Two time-stamped records followed by two counter records, "011" and "012".
    std::ofstream(host()) << dataLine(0) << "\n" << dataLine(1) << "\n011: 5\n012: 6\n";
    // Reads the resume point and skip prefix from this host file, as the page's refresh does.
    uploadRefresh(s);
    UploadRequest r = request();
    EXPECT_EQ(r.loadFrom, dataLine(1).substr(0, 20));
    ASSERT_EQ(uploadStart(s, r), 1);
    EXPECT_EQ(link.texts.back(), "up vornlog.adc " + dataLine(1).substr(0, 20) + "\n");
    // The board sends again what follows the time stamp; 011 and 012 are there already.
    for (const char* l : {">011: 5", ">012: 6", ">013: 7", ">014: 8"}) uploadLine(s, l);
    // Skipping drops records until one whose first three characters match the skip prefix, which
    // is dropped as well: 011 and 012 go, 013 and 014 are stored, hence 2 lines.
    uploadLine(s, "ok");
    EXPECT_EQ(readAll(host()), dataLine(0) + "\n" + dataLine(1) + "\n011: 5\n012: 6\n013: 7\n014: 8\n");
    EXPECT_TRUE(out.has(": 2 lines")) << out.all();

    // An empty Load-from field asks for the whole file and skips nothing.
    link.texts.clear();
    r = request(false);
    // An empty Load-from clears both resume point and skip prefix; with a skip prefix shorter than
    // three characters skipping ends at the first record, and create mode starts the file anew.
    r.loadFrom = "";
    ASSERT_EQ(uploadStart(s, r), 1);
    EXPECT_EQ(link.texts.back(), "up vornlog.adc\n");
    uploadLine(s, ">011: 5");
    uploadLine(s, "end");
    EXPECT_EQ(readAll(host()), "011: 5\n");
}

TEST_F(DataUploadTest, BinaryFormStoresThePairsAsBytes) {
    UploadRequest r = request(false);
    r.binary = true;
    ASSERT_EQ(uploadStart(s, r), 1);
    EXPECT_EQ(link.texts.back(), "up -b vornlog.adc\n");
    // "41420D0A" gives "AB\r\n"; in "0001x203" decoding stops at the first pair holding a non-hex
    // digit, keeping 00 01; "fF" shows case does not matter and gives 0xFF, 7 bytes in all.
    uploadLine(s, ">41420D0A");
    uploadLine(s, ">0001x203");
    uploadLine(s, ">fF");
    uploadLine(s, "ok");
    EXPECT_EQ(readAll(host()), std::string("AB\r\n\x00\x01\xff", 7));
}

TEST_F(DataUploadTest, FastUploadSwitchesTo115200AndBackAtTheNextOk) {
    UploadRequest r = request(false);
    r.fast = true;
    // This queued byte stands for the board's answer to "bi=115200"; it is read and dropped while
    // the link is held, so incoming is empty afterwards.
    link.feed("x");  // the board's answer at the old speed is dropped
    ASSERT_EQ(uploadStart(s, r), 1);
    EXPECT_EQ(link.commands, std::vector<std::string>{"bi=115200"});
    EXPECT_EQ(link.currentBaud, 115200);
    EXPECT_TRUE(link.incoming.empty());
    lines(0, 3);
    // This line ends the upload but does not start with "ok", so the saved speed stays pending.
    uploadLine(s, "end of file");
    EXPECT_EQ(link.currentBaud, 115200);  // not yet: the board has not said "ok"
    // The first line starting with "ok", in either case, while no upload runs sends "bi=" with the
    // saved speed and sets the port back to it.
    uploadLine(s, "ok");
    EXPECT_EQ(link.commands.back(), "bi=9600");
    EXPECT_EQ(link.currentBaud, 9600);
    EXPECT_EQ(link.baudHistory, (std::vector<int>{115200, 9600}));

    // Over the network link no speed change is made.
    FakeTransferLink net;
    // A network link skips the speed switch even with fast set.
    net.network = true;
    s.link = &net;
    ASSERT_EQ(uploadStart(s, r), 1);
    EXPECT_TRUE(net.commands.empty());
    EXPECT_TRUE(net.baudHistory.empty());
    uploadLine(s, "ok");
}

TEST_F(DataUploadTest, BoardGivenNamesStayInsideTheUploadFolder) {
    // Each of these fails the plain-name check, by a separator, a ".." or a backslash, so no file
    // is opened and a refusal is printed.
    for (const char* bad : {"up ../../x", "up sub/x", "up ..", "up /etc/passwd", "up a\\b"}) {
        SCOPED_TRACE(bad);
        out.lines.clear();
        uploadLine(s, bad);
        EXPECT_FALSE(uploadActive(s));
        EXPECT_TRUE(out.has("refused")) << out.all();
    }
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "x"));

    // A plain name starts an append-mode capture without a command.
    uploadLine(s, "up   board.adc extra");
    EXPECT_TRUE(uploadActive(s));
    EXPECT_TRUE(link.written.empty());
    uploadLine(s, ">1");
    uploadLine(s, "done");
    EXPECT_EQ(readAll(dir / "up" / "board.adc"), "1\n");
    EXPECT_EQ(uploadView(s).hostName, "board.adc");

    // The user's Host File field may name a sub-folder, never a way out of the folder.
    UploadRequest r = request(false);
    // The field may name a sub-folder, created before the ".part" is opened, but a ".." part is
    // refused and uploadStart returns 0.
    r.hostName = "../escape.adc";
    EXPECT_EQ(uploadStart(s, r), 0);
    EXPECT_FALSE(uploadActive(s));
    r.hostName = "2024/march.adc";
    EXPECT_EQ(uploadStart(s, r), 1);
    uploadLine(s, ">a");
    uploadLine(s, "ok");
    EXPECT_EQ(readAll(dir / "up" / "2024" / "march.adc"), "a\n");
}

TEST_F(DataUploadTest, AnUploadThatDoesNotCompleteKeepsThePartFile) {
    // In append mode the ".part" begins as a copy of the host file, so it starts with "old\n".
    std::ofstream(host()) << "old\n";
    ASSERT_EQ(uploadStart(s, request()), 1);
    lines(0, 5);
    link.open = false;
    // The periodic check finds the link closed and abandons the upload, keeping the ".part" and
    // leaving the host file as it was.
    uploadCheckLink(s);
    EXPECT_FALSE(uploadActive(s));
    EXPECT_EQ(readAll(host()), "old\n");
    std::string part = readAll(host().string() + ".part");
    EXPECT_EQ(part.substr(0, 4), "old\n");
    EXPECT_NE(part.find(dataLine(4)), std::string::npos);
    EXPECT_TRUE(out.has("(link lost)")) << out.all();
    EXPECT_FALSE(out.has("upload vornlog.adc -> ")) << out.all();  // no success line
    EXPECT_TRUE(out.has("5 lines kept in")) << out.all();
}

// Every file in folder with its content.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    // Only regular files are listed, so sub-folders do not count.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) files[e.path().filename().string()] = readAll(e.path());
    return files;
}

// An upload that ends before any data line wrote nothing, whatever the board's words: the host
// file is as it was (or still absent), no ".part" is left, the board's line is shown and an error
// line says that no data came.
TEST_F(DataUploadTest, AnUploadWithoutADataLineWritesNothing) {
    // 4 replies, 2 modes and 2 host states make 16 runs, each in an emptied folder.
    const std::string old = "old\n";
    for (const char* reply : {"file not found", "Error file not found vornlog.adc", "no card", "Upload end x, 0 lines"})
        for (const bool append : {false, true})
            for (const bool hostExists : {true, false}) {
                SCOPED_TRACE(std::string(reply) + (append ? ", append" : ", create") +
                             (hostExists ? "" : ", no host file"));
                fs::remove_all(dir / "up");
                fs::create_directories(dir / "up");
                if (hostExists) std::ofstream(host(), std::ios::binary) << old;
                out.lines.clear();
                ASSERT_EQ(uploadStart(s, request(append)), 1);
                // The reply is the first non-record line: it ends the upload with no data seen, so
                // the ".part" is removed and the host file stays as it was.
                uploadLine(s, reply);
                EXPECT_FALSE(uploadActive(s));
                const std::map<std::string, std::string> expected =
                    hostExists ? std::map<std::string, std::string>{{"vornlog.adc", old}}
                               : std::map<std::string, std::string>{};
                EXPECT_EQ(filesIn(dir / "up"), expected);
                EXPECT_TRUE(out.has(reply)) << out.all();
                EXPECT_TRUE(
                    out.has("Error: the board sent no data for vornlog.adc; " + host().string() + " was not written"))
                    << out.all();
                EXPECT_FALSE(out.has("upload vornlog.adc -> ")) << out.all();  // no success line
            }

    // An append upload that continues an earlier one's ".part" keeps what that one received.
    fs::remove_all(dir / "up");
    fs::create_directories(dir / "up");
    std::ofstream(host(), std::ios::binary) << old;
    // Two records go into an append ".part"; the board's "up" for the same file, after lines came,
    // abandons that upload and hands its ".part" on, and the new one, ending without data, keeps
    // the inherited ".part" instead of removing it.
    ASSERT_EQ(uploadStart(s, request()), 1);
    lines(0, 2);
    uploadLine(s, "up vornlog.adc");
    uploadLine(s, "file not found");
    EXPECT_EQ(readAll(host()), old);
    EXPECT_EQ(readAll(host().string() + ".part"), old + dataLine(0) + "\n" + dataLine(1) + "\n");
}

TEST_F(DataUploadTest, StartingAgainWhileOneRunsClosesTheFirst) {
    // Create mode: the second upload starts the file anew.
    ASSERT_EQ(uploadStart(s, request(false)), 1);
    lines(0, 2);
    ASSERT_EQ(uploadStart(s, request(false)), 1);
    EXPECT_TRUE(out.has("a new upload started")) << out.all();
    lines(2, 3);
    uploadLine(s, "ok");
    EXPECT_EQ(readAll(host()), dataLine(2) + "\n");

    // Append mode: what the first one received is kept and the second continues it.
    ASSERT_EQ(uploadStart(s, request()), 1);
    lines(3, 5);
    uploadLine(s, "up vornlog.adc");  // the board starts the same file again
    lines(5, 6);
    uploadLine(s, "ok");
    EXPECT_EQ(readAll(host()), dataLine(2) + "\n" + dataLine(3) + "\n" + dataLine(4) + "\n" + dataLine(5) + "\n");
}

TEST_F(DataUploadTest, PartReplacesOnlyTheHostFileItWasCopiedFrom) {
    const std::string old = "old\n";
    struct Case {
        const char* name;
        std::function<void()> act;
        std::map<std::string, std::string> files;  // the upload folder afterwards
        std::vector<std::string> said;             // each in some message
    } cases[] = {
        {"a capture, then the field names the old host file",
         [&] {
             // The capture fixes cap5.adc as the file its ".part" is for; the field changes that
             // follow alter only hostPath, so the end still renames onto cap5.adc and vornlog.adc
             // keeps "old\n".
             uploadLine(s, "up cap5.adc");
             uploadTakeHostName(s, "vornlog.adc");  // a tick that hands the old field back
             lines(0, 2);
             uploadTakeHostName(s, "other.adc");
             uploadLine(s, "Upload end");
         },
         {{"vornlog.adc", old}, {"cap5.adc", dataLine(0) + "\n" + dataLine(1) + "\n"}},
         {"upload cap5.adc -> " + (dir / "up" / "cap5.adc").string() + ": 2 lines"}},
        {"the host file was written during the upload",
         [&] {
             ASSERT_EQ(uploadStart(s, request()), 1);
             lines(0, 1);
             // Changing the host file during an append upload makes its size and time differ from
             // the stamp taken at start, so the ".part" is kept and the host file is not replaced.
             std::ofstream(host(), std::ios::app) << "other\n";
             uploadLine(s, "ok");
         },
         {{"vornlog.adc", old + "other\n"}, {"vornlog.adc.part", old + dataLine(0) + "\n"}},
         {"Error: upload kept in /", "/vornlog.adc.part: /",
          "/vornlog.adc was not replaced (it changed during the upload)"}},
        {"an append upload started while a create upload ran",
         [&] {
             ASSERT_EQ(uploadStart(s, request(false)), 1);
             lines(0, 2);
             ASSERT_EQ(uploadStart(s, request(true)), 1);
             lines(2, 3);
             uploadLine(s, "ok");
         },
         {{"vornlog.adc", old + dataLine(2) + "\n"}, {"vornlog.adc.part", dataLine(0) + "\n" + dataLine(1) + "\n"}},
         {"a new upload started", "upload vornlog.adc -> " + host().string() + ": 1 lines"}},
        {"a .part kept by an earlier upload",
         [&] {
             // An existing ".part" is never reused: the upload picks "vornlog.adc.1.part", so
             // "earlier" survives.
             std::ofstream(host().string() + ".part") << "earlier\n";
             ASSERT_EQ(uploadStart(s, request()), 1);
             lines(0, 1);
             uploadLine(s, "ok");
         },
         {{"vornlog.adc", old + dataLine(0) + "\n"}, {"vornlog.adc.part", "earlier\n"}},
         {"upload vornlog.adc -> " + host().string() + ": 1 lines"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "up");
        fs::create_directories(dir / "up");
        std::ofstream(host()) << old;
        // Earlier cases change host and target names, so each case starts again from the defaults.
        uploadSetup(s, (dir / "up").string(), "vornlog.adc");
        out.lines.clear();
        c.act();
        EXPECT_FALSE(uploadActive(s));
        EXPECT_EQ(filesIn(dir / "up"), c.files) << out.all();
        for (const std::string& fragment : c.said) EXPECT_TRUE(out.has(fragment)) << fragment << "\n" << out.all();
    }
}

TEST_F(DataUploadTest, LongNamesLeaveTheKeptFileAndTheReasonReadable) {
    const std::string longName = std::string(146, 'n') + ".adc";  // 150 characters
    const std::string tooLong = std::string(296, 'x') + ".adc";   // longer than a file name may be
    struct Case {
        const char* name;
        std::function<void()> start;
        std::vector<std::string> said;  // each in the message line that ends the upload
    } cases[] = {
        {"typed target of 150 characters",
         [&] {
             // A long typed target with a short host name: the ".part" path fits whole and the
             // board name is shortened in the middle, keeping its first and last characters.
             UploadRequest r = request();
             r.targetName = longName;
             ASSERT_EQ(uploadStart(s, r), 1);
         },
         {"(link lost): 1 lines kept in " + host().string() + ".part, board file nnn", "n.adc"}},
        {"board capture of 150 characters",
         [&] { uploadLine(s, "up " + longName); },
         {"Error: upload stopped (link lost): 1 lines kept in " + dir.string().substr(0, 8),
          longName.substr(110) + ".part, board file nn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out.lines.clear();
        // Reopened because the previous case closed the link to end its upload.
        link.open = true;
        c.start();
        ASSERT_TRUE(uploadActive(s)) << out.all();
        lines(0, 1);
        link.open = false;
        // Reports the kept file on a single line, which the test expects to be at most 199
        // characters long.
        uploadCheckLink(s);
        EXPECT_FALSE(uploadActive(s));
        ASSERT_FALSE(out.lines.empty());
        // For a board capture the host name is the long name too, so the ".part" path is shortened
        // in the middle: its first 8 characters and the name's last 40 with ".part" remain.
        const std::string& message = out.lines.back();
        EXPECT_LE(message.size(), 199u) << message;
        for (const std::string& part : c.said)
            EXPECT_NE(message.find(part), std::string::npos) << part << "\n" << message;
    }

    // A name the system cannot open: the message says why.
    out.lines.clear();
    // This name passes the plain-name check but the open fails; no upload was running, so the only
    // line is the open error, its path shortened so the system's reason stays at the end.
    uploadLine(s, "up " + tooLong);
    EXPECT_FALSE(uploadActive(s));
    ASSERT_EQ(out.lines.size(), 1u) << out.all();
    EXPECT_LE(out.lines[0].size(), 199u);
    EXPECT_EQ(out.lines[0].rfind("Error open " + dir.string().substr(0, 8), 0), 0u) << out.lines[0];
    const std::string why = std::string(": ") + std::strerror(ENAMETOOLONG);
    EXPECT_EQ(out.lines[0].substr(out.lines[0].size() - why.size()), why) << out.lines[0];
}

TEST_F(DataUploadTest, HostPathCheckCoversEveryWayANameIsSet) {
    struct Case {
        const char* field;
        bool taken;
    } typed[] = {{"../../y.adc", false}, {"/tmp/y.adc", false}, {"a/../../y.adc", false}, {"sub/w.adc", true}};
    for (const Case& c : typed) {
        SCOPED_TRACE(c.field);
        uploadSetup(s, (dir / "up").string(), "vornlog.adc");
        out.lines.clear();
        // A refused field leaves hostPath at the default; uploadStart then sees a host name other
        // than the taken one, checks it again and refuses it with its own message.
        EXPECT_EQ(uploadTakeHostName(s, c.field), c.taken);
        EXPECT_EQ(uploadView(s).hostPath, (dir / "up" / (c.taken ? c.field : "vornlog.adc")).string());
        UploadRequest r = request(false);
        r.hostName = c.field;
        EXPECT_EQ(uploadStart(s, r), c.taken ? 1 : 0);
        if (!c.taken) {
            EXPECT_TRUE(out.has(std::string("Error: host file ") + c.field + " must lie inside ")) << out.all();
        }
        // After a refusal no upload is active, so these lines reach only the chart path; for
        // "sub/w.adc" they store a record and end the upload.
        uploadLine(s, ">1");
        uploadLine(s, "ok");
    }
    EXPECT_EQ(readAll(dir / "up" / "sub" / "w.adc"), "1\n");
    EXPECT_FALSE(fs::exists(dir / "y.adc"));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "y.adc"));

    // The file dialog may choose another folder; the field's names are then still the upload folder's.
    fs::create_directories(dir / "elsewhere");
    // The dialog sets the host folder to "elsewhere"; as the request's host name equals the chosen
    // one, the start keeps that folder and the host-path check accepts the pair.
    uploadChooseHostFile(s, (dir / "elsewhere" / "z.adc").string());
    UploadRequest r = request(false);
    r.targetName = r.hostName = "z.adc";
    ASSERT_EQ(uploadStart(s, r), 1);
    uploadLine(s, ">2");
    uploadLine(s, "ok");
    EXPECT_EQ(readAll(dir / "elsewhere" / "z.adc"), "2\n");
    // A typed name goes back under the upload folder, whatever the dialog chose.
    EXPECT_TRUE(uploadTakeHostName(s, "v.adc"));
    EXPECT_EQ(uploadView(s).hostPath, (dir / "up" / "v.adc").string());
}

TEST_F(DataUploadTest, TransferMessagesFollowTheLanguage) {
    struct Case {
        char language;
        const char* kept;
        const char* refused;
    } cases[] = {
        {'e', "Error: upload stopped (link lost): 1 lines kept in ",
         "Error: upload file name ../x refused: not a plain file name"},
        {'f', "Erreur : transfert arrêté (liaison perdue) : 1 lignes gardées dans ",
         "Erreur : nom de fichier ../x refusé : pas un simple nom de fichier"},
        {'d', "Fehler: Upload abgebrochen (Verbindung verloren): 1 Zeilen behalten in ",
         "Fehler: Dateiname ../x abgelehnt: kein einfacher Dateiname"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The catalogue's language decides the texts that msgText and msgFormat produce.
        texts.language = c.language;
        out.lines.clear();
        link.open = true;
        ASSERT_EQ(uploadStart(s, request()), 1);
        lines(0, 1);
        link.open = false;
        uploadCheckLink(s);
        // Arrives while no upload runs and fails the plain-name check, giving the refusal.
        uploadLine(s, "up ../x");
        ASSERT_EQ(out.lines.size(), 3u) << out.all();  // the command, the kept file, the refusal
        EXPECT_EQ(out.lines[1].rfind(c.kept, 0), 0u) << out.lines[1];
        EXPECT_EQ(out.lines[2], c.refused);
    }
}

TEST_F(DataUploadTest, StopSendsOneBlankOnlyWhileTheBoardSends) {
    // No upload and no chart record: nothing is written.
    uploadStop(s);
    EXPECT_TRUE(link.written.empty());
    // A record outside an upload sets the chart flag and goes only to the ring; its comma decimal
    // reads as 1.5.
    uploadLine(s, ">2024:03:01 10:00:00 1,5\t2");  // a record while no upload runs: chart only
    EXPECT_EQ(recordRingNewest(s.ring, 0)->values[0], 1.5f);
    // Now the board counts as sending, so one blank goes out.
    uploadStop(s);
    EXPECT_EQ(link.written, " ");
}

TEST(UploadPrefix, PatternsAndRing) {
    struct {
        const char* text;
        std::size_t stamp, record;
    } cases[] = {
        {"2024:03:01 10:00:00 1", 20, 20},
        {"2024:03:01\t10:00:00\t1", 20, 20},
        {"2024:03:01 10:00:00:123 1", 24, 24},
        {"01/03/2024 10:00:00 1", 20, 20},
        {"01/03/2024 10:00:00:999\t", 24, 24},
        {"012: 5", 0, 5},
        {"12: 5", 0, 0},
        {"2024-03-01 10:00:00 1", 0, 0},
    };
    // Stamps are 20 characters with a space or tab after the time, 24 with milliseconds, in
    // year-first colon or day-first slash form; a three-digit counter with ": " gives 5, two
    // digits or a dashed date give 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(timeStampPrefix(c.text), c.stamp);
        EXPECT_EQ(recordPrefix(c.text), c.record);
    }

    RecordRing ring;
    recordRingAdd(ring, "012: 1,25\t-2\tx\t3e2");
    const DisplayRecord* r = recordRingNewest(ring, 0);
    ASSERT_NE(r, nullptr);
    // Tabs become spaces in the shown text; the counter is not a value, a comma decimal, a minus
    // and an exponent are read, and "x" counts as 0.
    EXPECT_EQ(r->text, "012: 1,25 -2 x 3e2");
    ASSERT_EQ(r->valueCount, 4);
    EXPECT_FLOAT_EQ(r->values[0], 1.25f);
    EXPECT_FLOAT_EQ(r->values[1], -2.f);
    EXPECT_FLOAT_EQ(r->values[2], 0.f);
    EXPECT_FLOAT_EQ(r->values[3], 300.f);
    // 1 + 1001 = 1002 adds leave writePos at 2, so the write position has wrapped; the newest
    // record is "plain", with no values.
    for (int i = 0; i < 1001; ++i) recordRingAdd(ring, "plain");
    EXPECT_EQ(ring.writePos, 2);
    EXPECT_EQ(recordRingNewest(ring, 0)->valueCount, 0);
    // After clearing, the ring has no newest record.
    recordRingClear(ring);
    EXPECT_EQ(recordRingNewest(ring, 0), nullptr);
}

}  // namespace
