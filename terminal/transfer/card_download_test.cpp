// The card file download against an in-memory board: line format, name checks, the retry and
// penalty rules, 64-bit totals, and failures that must not read as success.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/recording_output.h"
#include "transfer/card_download.h"
#include "transfer/fake_transfer_link.h"

namespace {

namespace fs = std::filesystem;

// Answers each data line when it is written: the next scripted answer, else the default one.
class AnsweringLink : public FakeTransferLink {
public:
    // Scripted answers are used one per write, in order; after they run out every write gets
    // defaultAnswer, and an empty defaultAnswer makes a silent board.
    std::deque<std::string> answers;
    std::string defaultAnswer = "ok\n";
    int write(const char* data, std::size_t length) override {
        // A failed write gets no answer.
        if (!FakeTransferLink::write(data, length)) return 0;
        if (!answers.empty()) {
            feed(answers.front());
            answers.pop_front();
        } else {
            feed(defaultAnswer);
        }
        return 1;
    }
};

struct CardDownloadFake : ::testing::Test {
    AnsweringLink link;
    RecordingOutput out;
    Catalogue texts;
    // Opening and closing lines land here and are answered with answerOk; they never touch
    // link.written.
    std::vector<std::string> okLines;  // lines sent through sendLineAwaitOk
    bool answerOk = true;
    std::atomic<bool> stop{false};
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() / (std::to_string(::getpid()) + "_card_download_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string& bytes) {
        fs::path p = dir / "host.bin";
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    CardDownload download() {
        CardDownload d;
        d.link = &link;
        d.out = &out;
        d.texts = &texts;
        d.sendLineAwaitOk = [this](std::string_view line) {
            okLines.emplace_back(line);
            return answerOk ? 1 : 0;
        };
        d.stopRequest = &stop;
        return d;
    }
    // Data lines the fake board received, without their line ends.
    std::vector<std::string> dataLines() const {
        std::vector<std::string> lines;
        std::size_t at = 0;
        // Splits link.written at each '\n'; text after the last one is not counted as a line.
        for (std::size_t nl; (nl = link.written.find('\n', at)) != std::string::npos; at = nl + 1)
            lines.push_back(link.written.substr(at, nl - at));
        return lines;
    }
};

TEST(CardDownloadLine, HexPairsAndChecksum) {
    const unsigned char hello[] = {'H', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(cardDataLine(hello, 5), "fd +48656C6C6FF4");
    const unsigned char ff[] = {0xFF, 0xFF};
    // 0xFF + 0xFF = 510 = 0x1FE, and only the low byte FE is printed; with no bytes the line is
    // just the checksum 00.
    EXPECT_EQ(cardDataLine(ff, 2), "fd +FFFFFE");
    EXPECT_EQ(cardDataLine(ff, 0), "fd +00");
}

TEST(CardDownloadName, RefusedAndAccepted) {
    struct Case {
        std::string name;
        bool ok;
    };
    // Refused: empty names, ';', CR or LF, '/' or '\\', "..", names shaped like data or close
    // lines ("+41", "!0 0"), and more than 64 characters; '+', '!', spaces and dots inside a name
    // pass.
    const Case cases[] = {
        {"", false},       {"a;z", false},  {"+41", false},       {"!0 0", false},
        {"../x", false},   {"a\nb", false}, {"a\rb", false},      {std::string(65, 'a'), false},
        {"x/y", false},    {"x\\y", false}, {"a..b", false},      {std::string(64, 'a'), true},
        {"log.txt", true}, {"a+b!c", true}, {"DATA 1.ADC", true},
    };
    for (const Case& c : cases) EXPECT_EQ(cardNameProblem(c.name).empty(), c.ok) << c.name;
}

TEST(CardDownloadName, ProposedFromHostFile) {
    EXPECT_EQ(proposeCardName("/home/u/data/log.txt"), "log.txt");
    // Only the part after the last '\\' is kept; the leading '+' is dropped, not replaced, and ';'
    // becomes '_'.
    EXPECT_EQ(proposeCardName("C:\\x\\+a;b.cfg"), "a_b.cfg");
    const std::string longName = std::string(80, 'n') + ".txt";
    const std::string proposed = proposeCardName("/x/" + longName);
    // An 84-character file name is cut to 64 characters, still ends in ".txt", and passes the name
    // check.
    EXPECT_EQ(proposed.size(), kCardNameMax);
    EXPECT_EQ(proposed.substr(proposed.size() - 4), ".txt");
    EXPECT_TRUE(cardNameProblem(proposed).empty());
}

TEST_F(CardDownloadFake, RefusedNameSendsNothing) {
    CardDownload d = download();
    const std::string host = file("Hello");
    for (const std::string& name : {std::string(), std::string("a;z"), std::string("+41"), std::string("!0 0"),
                                    std::string("../x"), std::string("a\nb"), std::string(65, 'a')}) {
        CardDownloadResult r = cardDownloadFile(d, host, name);
        EXPECT_FALSE(r.ok) << name;
        EXPECT_FALSE(r.sent) << name;
    }
    EXPECT_TRUE(okLines.empty());
    EXPECT_TRUE(link.written.empty());
    // All seven refusals are reported once each, and nothing reaches either path to the board.
    EXPECT_EQ(out.count("Error: card file name refused"), 7);
}

TEST_F(CardDownloadFake, MissingHostFile) {
    CardDownload d = download();
    const std::string missing = (dir / "nothere.bin").string();
    CardDownloadResult r = cardDownloadFile(d, missing, "x.bin");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(okLines.empty());
    EXPECT_EQ(out.count("Error open " + missing), 1);
}

// Totals pass 2^31 after about 8.4 MB of 0xFF bytes: the closing line carries them whole.
TEST_F(CardDownloadFake, TotalsBeyond32Bits) {
    // 0xFF is 255, and 8,500,000 × 255 = 2,167,500,000, which is above the signed 32-bit limit of
    // 2,147,483,647.
    const std::size_t size = 8'500'000;
    const std::string host = file(std::string(size, '\xFF'));
    CardDownload d = download();
    CardDownloadResult r = cardDownloadFile(d, host, "big.bin");
    EXPECT_TRUE(r.ok);
    // Only the open and the close go through sendLineAwaitOk; the 314,815 data pieces (8,500,000 /
    // 27, rounded up) go over link.
    ASSERT_EQ(okLines.size(), 2u);
    EXPECT_EQ(okLines[1], "fd !8500000 2167500000");
    EXPECT_EQ(r.sum, 2'167'500'000LL);
}

// A piece given up after three attempts: the close is still sent (the board drops the file), but
// the transfer is reported as failed with the count.
TEST_F(CardDownloadFake, GivenUpPieceIsAFailure) {
    const std::string host = file(std::string(54, 'A'));
    // "xx" is wrong, "oK\r\r\n" has one CR too many, and "o" is cut short, so the first piece
    // fails all three attempts; "ok\n" then acknowledges the second piece.
    link.answers = {"xx\n", "oK\r\r\n", "o", "ok\n"};  // three bad answers for the first piece
    CardDownload d = download();
    // One-millisecond waits keep the short and silent answers from slowing the test.
    d.ackTimeoutMs = d.ackNextTimeoutMs = d.drainTimeoutMs = 1;
    CardDownloadResult r = cardDownloadFile(d, host, "a.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.piecesGivenUp, 1);
    EXPECT_EQ(r.retries, 3);
    EXPECT_EQ(out.count("Error: 1 pieces were not acknowledged"), 1);
    EXPECT_EQ(out.count("Error: the card file was not written"), 1);
    EXPECT_EQ(out.count("Card file written"), 0);
    EXPECT_EQ(out.count("Download: 3 retries"), 1);
}

// A silent board: twelve pieces given up, then the penalty (100) ends it at the second attempt of
// the 13th piece; the close is not sent.
TEST_F(CardDownloadFake, PenaltyEndsASilentTransfer) {
    const std::string host = file(std::string(27 * 20, 'B'));
    link.defaultAnswer.clear();
    CardDownload d = download();
    d.ackTimeoutMs = d.ackNextTimeoutMs = d.drainTimeoutMs = 1;
    CardDownloadResult r = cardDownloadFile(d, host, "a.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.piecesGivenUp, 12);
    // Twelve pieces, each with three failed attempts, leave the counter near 96; the thirteenth
    // piece's second failure reaches 100, so 12 × 3 + 2 = 38 lines are written and every one
    // counts as a retry.
    EXPECT_EQ(r.retries, 12 * 3 + 2);
    EXPECT_EQ(dataLines().size(), 12u * 3 + 2);
    EXPECT_EQ(out.count("Error no reply (100/27)"), 1);
    // Only the opening went through; the close was never sent.
    EXPECT_EQ(okLines.size(), 1u);  // only the opening
    // The link is handed back even though the transfer ends on the penalty.
    EXPECT_FALSE(link.linkTaken);
}

TEST_F(CardDownloadFake, StopLeavesTheFileOpenAndSaysSo) {
    const std::string host = file(std::string(100, 'C'));
    CardDownload d = download();
    // The first progress report sets stop, so the transfer sees it after one data line.
    d.progress = [this](const CardProgress&) { stop = true; };
    CardDownloadResult r = cardDownloadFile(d, host, "a.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(dataLines().size(), 1u);
    EXPECT_EQ(okLines.size(), 1u);
    EXPECT_EQ(out.count("Transfer stopped; the card file was not closed"), 1);
}

TEST_F(CardDownloadFake, OpeningRefusedSendsNoData) {
    // The board refuses the open, so no data line is written.
    answerOk = false;
    CardDownload d = download();
    CardDownloadResult r = cardDownloadFile(d, file("Hello"), "a.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(link.written.empty());
    EXPECT_EQ(out.count("Error: the card file was not written"), 1);
}

TEST_F(CardDownloadFake, QuietDuringDataOnly) {
    std::vector<bool> quiet;
    // Upper case with a CR before the LF also counts as an acknowledgement.
    link.defaultAnswer = "OK\r\n";
    CardDownload d = download();
    d.setQuiet = [&quiet](bool q) { quiet.push_back(q); };
    EXPECT_TRUE(cardDownloadFile(d, file("Hello"), "a.txt").ok);
    // Quiet is switched on once before the data and off once after it, and the link is taken once
    // for the whole file.
    EXPECT_EQ(quiet, (std::vector<bool>{true, false}));
    EXPECT_EQ(link.takes, 1);
}

TEST(CardDownloadProgress, Text) {
    // 27 of 270 is 10%, with no rate at zero seconds; a total of 0 gives only the byte count.
    EXPECT_EQ(cardProgressText({27, 270, 0.0}), "27 10%");
    EXPECT_EQ(cardProgressText({4800, 9600, 1.0}), "4800 50% 4800 B/s");
    EXPECT_EQ(cardProgressText({5, 0, 0.0}), "5");
}

}  // namespace
