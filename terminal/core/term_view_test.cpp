/*
 * Tests TermView's line-end folding, caret display, message cutting and Latin-1 conversion, its
 * trimming and thread safety, and TermLog's modes, stamps and direction markers. Text reaches the
 * view only at a flush, so the put helper flushes after its bytes. The log tests share a fixture
 * that gives each test its own temporary folder and a pinned clock, and read the file back after a
 * flush.
 */
#include "core/term_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

void put(TermView& view, std::string_view bytes) {
    for (char c : bytes) view.termPutChar(c);
    view.termFlush();
}

TEST(TermView, FoldsLineEndsAndShowsControlCharactersAsCarets) {
    TermView view;
    // CR LF, LF, CR, CR CR LF each end one line; bell, ESC and Ctrl+Z show as carets; TAB, high
    // bytes and NUL (dropped) as the table says.
    put(view, std::string("a\r\nb\nc\rd\r\r\ne\x07\x1b\x1a\tf\xe9", 19) + std::string(1, '\0') + "g");
    EXPECT_EQ(view.text(), "a\r\nb\r\nc\r\nd\r\ne^G^[^Z\tf\xe9g");
}

TEST(TermView, MessageStartsOnItsOwnLineAndIsCut) {
    TermView view;
    put(view, "half a line");
    view.termMessage("note");
    // The first message ends the open line; 250 characters are cut to 199.
    view.termMessage(std::string(250, 'm'));
    EXPECT_EQ(view.text(), "half a line\r\nnote\r\n" + std::string(199, 'm') + "\r\n");
}

TEST(TermView, MessagesInUtf8ShowAsLatin1) {
    TermView view;
    view.termMessage("Fehler beim Öffnen");
    view.termMessage("got: \xe9t\xe9");  // board bytes stay as they are
    // The leading line end comes from the view starting with lineEnded_ false; the UTF-8 letter
    // becomes one Latin-1 byte.
    EXPECT_EQ(view.text(), "\r\nFehler beim \xd6"
                           "ffnen\r\ngot: \xe9t\xe9\r\n");
}

TEST(TermView, TrimsOldestHalfPastLimit) {
    TermView view;
    std::string first(15000, 'x');
    first[7499] = 'A';
    first[7500] = 'B';
    put(view, first);
    // The first flush appends 15000 onto an empty text; only the next flush, seeing 15000, drops
    // the first 7500, so 'B' at index 7500 leads and 7500 plus 4 remain.
    EXPECT_EQ(view.text().size(), 15000u);  // trimmed only at the next flush
    const auto before = view.snapshot().generation;
    put(view, "tail");
    const auto snap = view.snapshot();
    EXPECT_EQ(snap.text.size(), 7504u);
    EXPECT_EQ(snap.text.front(), 'B');
    EXPECT_EQ(snap.text.substr(7500), "tail");
    EXPECT_NE(snap.generation, before);
    EXPECT_EQ(snap.appended, 15004u);
}

TEST(TermView, ManyThreadsLoseNothing) {
    TermView view;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // 4 threads put 2000 characters each; all 8000 must arrive whatever the interleaving.
            for (int i = 0; i < 2000; ++i) view.termPutChar('z');
            view.termFlush();
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(view.snapshot().appended, 8000u);
    // Only the first counter is checked, since the second may count lock waits here.
    EXPECT_EQ(view.countersText().substr(0, 7), "int: 0 ");
}

class TermLogFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep concurrent runs and tests from sharing a log file.
        dir = fs::temp_directory_path() / ("vorn_log_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        path = (dir / "VornTerm.log").string();
        view.log().setPath(path);
        view.log().setClock([] { return LocalTime{2014, 5, 9, 21, 54, 30}; });
    }
    void TearDown() override {
        view.log().closeUntilChosen();  // an open file cannot be removed on Windows
        fs::remove_all(dir);
    }
    std::string read() {
        view.termFlush();
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
    std::string path;
    TermView view;
};

TEST_F(TermLogFile, ModeTwoStampsEveryLineAndMarksDirectionChanges) {
    ASSERT_EQ(view.log().setMode(2), 1);
    for (char c : std::string_view("conf")) view.logWrite('>', std::string(1, c));
    view.logWrite('>', "\r");
    view.logWrite('>', "\n");  // folded into the CR's line end
    view.logWrite('<', "VornLog S v1404\n");
    view.logWrite('<', "rn=7\n");
    view.termMessage("close com");
    view.logWrite('>', "z;conf\n");
    // Every line gets the pinned stamp; the typed characters share one line whose LF comes from
    // the CR, and a marker appears only where the direction changes, so "rn=7" has none and the
    // message shows the stamp's space and then the ' ' marker.
    EXPECT_EQ(read(), "09Mai2014 21:54:30 >conf\n"
                      "09Mai2014 21:54:30 <VornLog S v1404\n"
                      "09Mai2014 21:54:30 rn=7\n"
                      "09Mai2014 21:54:30  close com\n"
                      "09Mai2014 21:54:30 >z;conf\n");
}

TEST_F(TermLogFile, ModeOneHasNoStampAndModeZeroNothing) {
    view.log().setMode(1);
    view.logWrite('<', "a\n");
    view.log().setMode(0);
    view.logWrite('<', "b\n");
    view.log().setMode(1);
    view.logWrite('>', "c\n");
    // Mode 0 closes the file and drops "b"; mode 1 reopens it for appending, so "c" follows "a"
    // with its new marker.
    EXPECT_EQ(read(), "<a\n>c\n");
}

TEST_F(TermLogFile, PortCloseStopsLogUntilReopenedOrChosen) {
    view.log().setMode(1);
    view.logWrite('<', "before\n");
    view.closeLogUntilChosen();
    view.logWrite('<', "while closed\n");
    EXPECT_EQ(view.log().mode(), 1);
    view.setLinkOpen(true);  // the port opened again: logging resumes
    view.logWrite('<', "after\n");
    // "after" has no marker because the last marker written is still '<'.
    EXPECT_EQ(read(), "<before\nafter\n");
    ASSERT_EQ(view.log().erase(), 1);  // erase gives a fresh empty file in mode 1
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(read(), "");
}

TEST_F(TermLogFile, LogThatCannotOpenIsReported) {
    std::string reported;
    view.onLogOpenFailed = [&](const std::string& p) { reported = p; };
    view.log().setPath((dir / "no" / "such.log").string());
    EXPECT_EQ(view.log().setMode(2), 0);
    // The missing folder makes the open fail; reopening the link applies the mode again and
    // reports the path.
    view.setLinkOpen(true);
    EXPECT_EQ(reported, (dir / "no" / "such.log").string());
}

TEST(TermLog, DateStampAndTitle) {
    EXPECT_EQ(dateText({2014, 4, 9, 21, 54, 30}), "09Apr2014 21:54:30");
    EXPECT_EQ(dateText({2026, 12, 31, 0, 0, 5}), "31Dec2026 00:00:05");
    EXPECT_EQ(terminalTitle("Divozev", false), "Divozev Terminal 1404");
    EXPECT_EQ(terminalTitle("VornLog", true), "ARM Compile Download Terminal 1404");
}

}  // namespace
