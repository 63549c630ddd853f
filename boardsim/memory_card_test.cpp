/*
 * Checks the card helpers on their own, then the board's "up" and "fd" commands through a Board
 * wired to a MemoryCard. The helper tests feed names, stamps and a small log with CR LF and
 * unstamped record lines. The command tests send text with testing::ask or boardReceive and
 * compare the reply lines, chunk contents and the files left on the card.
 */
#include "board.h"
#include "memory_card.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace vorn::boardsim {
namespace {

using testing::ask;
using testing::chunks;

TEST(CardName, OnlyPlainBaseNames) {
    // Blanks, '-' and '_' are allowed inside a name.
    for (const char* good : {"vornlog.adc", "a", "data 1.txt", "X-2_b.bin"}) EXPECT_TRUE(isSafeCardName(good)) << good;
    // Each bad name breaks one rule: empty, a leading '.', a slash or backslash, ':', or a control
    // character.
    for (const char* bad : {"", "../x", "..", ".", ".hidden", "a/b", "a\\b", "c:x", "a\nb", "/etc/passwd"})
        EXPECT_FALSE(isSafeCardName(bad)) << bad;
    // 65 characters is one past the limit.
    EXPECT_FALSE(isSafeCardName(std::string(65, 'a')));
}

TEST(TimeStamp, PatternsAndKeys) {
    struct Case {
        const char* text;
        std::size_t length;
        const char* key;
    } cases[] = {
        {"2014:04:09 21:54:30 1.5", 20, "20140409215430000"},
        {"2014:04:09 21:54:30:125 1.5", 24, "20140409215430125"},
        {"09/04/2014 21:54:30\t1.5", 20, "20140409215430000"},
        {"09/04/2014 21:54:30:007 1", 24, "20140409215430007"},
        {"012: 1.5", 0, ""},
        {"2014:04:09 21:54", 0, ""},
    };
    // The millisecond forms give length 24 and the others 20. A tab after the seconds counts as
    // the blank, and a stamp cut before the seconds gives 0 and an empty key.
    for (const Case& c : cases) {
        EXPECT_EQ(timeStampLength(c.text), c.length) << c.text;
        EXPECT_EQ(timeStampKey(c.text), c.key) << c.text;
    }
}

// Three stamped lines, each but the last followed by unstamped records; the CR LF on the 10:01:00
// line checks CR removal.
const char* const kLog = "2014:04:09 10:00:00 1.0\t2.0\n"
                         "001: 1.1\n"
                         "002: 1.2\n"
                         "2014:04:09 10:01:00 3.0\t4.0\r\n"
                         "001: 3.1\n"
                         "2014:04:09 10:02:00 5.0\n";

std::vector<std::string> allLines(Upload& u) {
    std::vector<std::string> lines;
    std::string line;
    while (nextUploadLine(u, line)) lines.push_back(line);
    return lines;
}

TEST(Upload, TextLinesWithResumePoint) {
    // An empty resume text sends all six lines from the start.
    Upload all = startUpload("f", kLog, false, "");
    std::vector<std::string> lines = allLines(all);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], ">2014:04:09 10:00:00 1.0\t2.0");
    EXPECT_EQ(lines[3], ">2014:04:09 10:01:00 3.0\t4.0");  // CR dropped

    struct Case {
        const char* resume;
        std::size_t lines;
        const char* first;
    } cases[] = {
        {"2014:04:09 10:00:00 ", 5, ">001: 1.1"},  // after the stamp: its records follow
        {"2014:04:09 10:01:00", 2, ">001: 3.1"},   // trailing blank may be missing
        {"2014:04:09 10:00:30 ", 5, ">001: 1.1"},  // no such stamp: from the one before
        {"2014:04:09 10:02:00 ", 0, ""},
        {"2000:01:01 00:00:00 ", 6, ">2014:04:09 10:00:00 1.0\t2.0"},
        {"rubbish", 6, ">2014:04:09 10:00:00 1.0\t2.0"},
    };
    // Traced: at 10:02:00 no stamp is later, so pos reaches the end and nothing is sent. At 2000
    // the first stamp is already later, so all six lines go. "rubbish" has no stamp and is
    // ignored.
    for (const Case& c : cases) {
        Upload u = startUpload("f", kLog, false, c.resume);
        std::vector<std::string> got = allLines(u);
        EXPECT_EQ(got.size(), c.lines) << c.resume;
        if (!got.empty()) {
            EXPECT_EQ(got[0], c.first) << c.resume;
        }
    }
}

TEST(Upload, BinaryFormIsHexPairs) {
    std::string data;
    // Bytes 0, 7, 14 and so on, with byte 1 set to a newline, which the binary form must not treat
    // as a line end. The 40 bytes give one full 32-byte line and one of 8, starting "000A0E".
    for (int i = 0; i < 40; ++i) data += static_cast<char>(i * 7);
    data[1] = '\n';
    Upload u = startUpload("b", data, true, "");
    std::vector<std::string> lines = allLines(u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 1 + 2 * kBinaryBytesPerLine);
    EXPECT_EQ(lines[0].substr(0, 7), ">000A0E");
    EXPECT_EQ(lines[1].size(), 1u + 2 * 8);
    // Reading the hex pairs back must rebuild the data exactly.
    std::string back;
    for (const std::string& l : lines)
        for (std::size_t i = 1; i + 1 < l.size(); i += 2)
            back += static_cast<char>(std::stoi(l.substr(i, 2), nullptr, 16));
    EXPECT_EQ(back, data);
}

class UploadCommand : public ::testing::Test {
protected:
    // uploadOk makes the board follow a finished upload with "ok"; both files are on the card
    // before initBoard.
    void SetUp() override {
        card.files["vornlog.adc"] = kLog;
        card.files["site.adc"] = "2014:04:09 10:00:00 9\n";
        BoardOptions o;
        o.uploadOk = true;
        initBoard(board, o, &card);
    }
    MemoryCard card;
    Board board;
};

TEST_F(UploadCommand, SendsTheFileThenAnEndLineAndOk) {
    std::vector<std::string> lines = ask(board, "up vornlog.adc\n");
    // Six data lines, the end line with its count, then "ok".
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], ">2014:04:09 10:00:00 1.0\t2.0");
    EXPECT_EQ(lines[6], "Upload end vornlog.adc, 6 lines");
    EXPECT_EQ(lines[7], "ok");
    lines = ask(board, "up vornlog.adc 2014:04:09 10:01:00 \n");
    // Resuming after 10:01:00 leaves two data lines, plus the end line and "ok".
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], ">001: 3.1");
    lines = ask(board, "up\n");  // without a name: the data file the board writes ("an")
    EXPECT_EQ(lines[0], ">2014:04:09 10:00:00 9");
    EXPECT_EQ(findParam(board.params, "uc")->value, "6");
}

// A refusal is one line that is no data line, in the wording chosen; "ok" follows only with its
// option, and after a whole file as well.
TEST_F(UploadCommand, RefusesWhatItCannotSend) {
    struct Case {
        bool withCard;
        const char* sent;
        void (*set)(BoardOptions&);
        std::vector<std::string> answer;
    } cases[] = {
        {true, "up nothere.adc\n", [](BoardOptions&) {}, {"file not found"}},
        {true, "up ../../etc/passwd\n", [](BoardOptions&) {}, {"file not found"}},
        {false, "up x\n", [](BoardOptions&) {}, {"no card"}},
        {false, "ls\n", [](BoardOptions&) {}, {"no card"}},
        {true,
         "up nothere.adc\n",
         [](BoardOptions& o) { o.missingFileReply = "Error file not found"; },
         {"Error file not found"}},
        {true, "up nothere.adc\n", [](BoardOptions& o) { o.missingFileReply = "no such file"; }, {"no such file"}},
        {false, "up x\n", [](BoardOptions& o) { o.noCardReply = "Error no card"; }, {"Error no card"}},
        {true, "up nothere.adc\n", [](BoardOptions& o) { o.uploadOk = true; }, {"file not found", "ok"}},
        {false, "up x\n", [](BoardOptions& o) { o.uploadOk = true; }, {"no card", "ok"}},
        {true, "up site.adc\n", [](BoardOptions&) {}, {">2014:04:09 10:00:00 9", "Upload end site.adc, 1 lines"}},
    };
    // Each case builds its own Board from the case's options, with or without the fixture's card,
    // so one case's options never reach another.
    for (const Case& c : cases) {
        BoardOptions o;
        c.set(o);
        Board b;
        initBoard(b, o, c.withCard ? &card : nullptr);
        EXPECT_EQ(ask(b, c.sent), c.answer) << c.sent;
    }
}

TEST_F(UploadCommand, ABlankInterruptsAndOtherInputWaits) {
    std::string big;
    // A thousand stamped lines keep the upload running while input arrives.
    for (int i = 0; i < 1000; ++i) big += "2014:04:09 10:00:00 " + std::to_string(i) + "\n";
    card.files["big.adc"] = big;
    boardReceive(board, "up big.adc\n");
    OutChunk c;
    ASSERT_TRUE(boardNextChunk(board, SIZE_MAX, c));
    ASSERT_TRUE(boardNextChunk(board, SIZE_MAX, c));
    boardReceive(board, "ec after\n ");  // "ec" waits until the file is sent; the blank stops it
    std::vector<std::string> rest = testing::splitLines(boardDrain(board));
    ASSERT_EQ(rest.size(), 3u);
    // Two chunks were taken before the blank, and the end line counts 2 lines; "ec" runs only
    // after "ok".
    EXPECT_EQ(rest[0], "Upload interrupted big.adc, 2 lines");
    EXPECT_EQ(rest[1], "ok");
    EXPECT_EQ(rest[2], "after");
}

TEST_F(UploadCommand, TheRestOfTheUpLineRunsAfterTheFile) {
    std::string big;
    for (int i = 0; i < 100; ++i) big += "2014:04:09 10:00:00 " + std::to_string(i) + "\n";
    card.files["big.adc"] = big;
    // Text after ';' waits until the whole file is sent.
    boardReceive(board, "up big.adc;ec first\n");
    OutChunk c;
    ASSERT_TRUE(boardNextChunk(board, SIZE_MAX, c));
    boardReceive(board, "ec second with blanks\n");  // not a lone blank: no interrupt
    std::vector<std::string> lines = testing::splitLines(c.data + boardDrain(board));
    // 100 data lines, the end line, one more line, then the two ec answers.
    ASSERT_EQ(lines.size(), 104u);
    EXPECT_EQ(lines[100], "Upload end big.adc, 100 lines");
    EXPECT_EQ(lines[102], "first");
    EXPECT_EQ(lines[103], "second with blanks");
}

TEST_F(UploadCommand, FastUploadSwitchesSpeedAroundTheTransfer) {
    BoardOptions e;
    e.model = Model::E;
    // The fixture board is rebuilt as model E with default options.
    initBoard(board, e, &card);
    boardReceive(board, "bi=115200\n");
    std::vector<OutChunk> c = chunks(board);
    ASSERT_EQ(c.size(), 2u);
    // The answer to "bi=" comes as two chunks, the second carrying the new speed.
    EXPECT_EQ(c[1].value, 115200);
    ask(board, "up vornlog.adc\n");
    boardReceive(board, "bi=9600\n");
    c = chunks(board);
    ASSERT_EQ(c.size(), 2u);
    // After the upload, "Ok" with CR LF goes out before the speed returns to 9600.
    EXPECT_EQ(c[0].data, "Ok\r\n");
    EXPECT_EQ(c[1].value, 9600);
}

}  // namespace
}  // namespace vorn::boardsim

namespace vorn::boardsim {
namespace {

TEST_F(UploadCommand, FileDownloadToTheCard) {
    // "fd name" opens the file, and each "fd +" line sends hex bytes ending in a checksum pair.
    // "fd !" closes the file with totals.
    EXPECT_EQ(testing::ask(board, "fd hello.txt\n"), std::vector<std::string>{"Ok"});
    EXPECT_EQ(testing::ask(board, "fd +48656C6C6FF4\n"), std::vector<std::string>{"ok"});
    EXPECT_EQ(testing::ask(board, "fd +48656C6C6F00\n"), std::vector<std::string>{"Error"})
        << "a bad checksum is refused and the line sent again";
    EXPECT_EQ(testing::ask(board, "fd +0A0A14\n"), std::vector<std::string>{"ok"});
    EXPECT_EQ(testing::ask(board, "fd !7 520\n"), std::vector<std::string>{"Ok"});
    // The refused block adds nothing; the file holds only the accepted blocks.
    EXPECT_EQ(card.files["hello.txt"], "Hello\n\n");
    // Fetched back with "up -b".
    std::vector<std::string> lines = testing::ask(board, "up -b hello.txt\n");
    // Read back in binary form as one line of hex pairs.
    EXPECT_EQ(lines[0], ">48656C6C6F0A0A");
}

TEST_F(UploadCommand, FileDownloadRefusals) {
    struct Case {
        std::vector<std::string> lines;
        const char* lastAnswer;
    } cases[] = {
        {{"fd ../evil"}, "Error"},
        {{"fd +4848"}, "Error"},                           // nothing open
        {{"fd a.txt", "fd +48"}, "Error"},                 // a block without its checksum pair
        {{"fd a.txt", "fd +4848", "fd !2 144"}, "Error"},  // totals do not match
        {{"fd a.txt", "fd !0 0"}, "Ok"},                   // an empty file
    };
    // All cases share the fixture board and card, and only the answer to each case's last line is
    // checked.
    for (const Case& c : cases) {
        std::vector<std::string> answers;
        for (const std::string& line : c.lines) answers = testing::ask(board, line + "\n");
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.lastAnswer) << c.lines.back();
    }
    // The refused path leaves no file, and the empty-file case leaves "a.txt" present and empty.
    EXPECT_EQ(card.files.count("evil"), 0u);
    EXPECT_EQ(card.files.count("a.txt"), 1u);
    EXPECT_EQ(card.files["a.txt"], "");
}

}  // namespace
}  // namespace vorn::boardsim
