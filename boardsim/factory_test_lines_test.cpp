// The lines the board gives the factory test: logging between "go" and "st", the card listing,
// the converter resolution, temperature, error counters and the end marker.
#include "board.h"

#include "acquisition.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace vorn::boardsim {
namespace {

using testing::ask;

// sampleIntervalMs reads a number with an ms, s, m or h suffix and treats a bare number as
// seconds, so "10" gives 10000. Text it cannot read, and an empty value, fall back to 1000 ms.
TEST(Acquisition, IntervalsAndRecords) {
    struct Case {
        const char* ad;
        std::int64_t ms;
    } cases[] = {{"100ms", 100}, {"1s", 1000}, {"10", 10000}, {"2m", 120000}, {"1h", 3600000}, {"x", 1000}, {"", 1000}};
    for (const Case& c : cases) EXPECT_EQ(sampleIntervalMs(c.ad), c.ms) << c.ad;
    // These are three records 500 ms apart, starting in the last second of a year, so a later
    // record's stamp rolls into the next year. Each record ends in one newline and carries three
    // tab-separated values after its stamp, so 3 records times 3 tabs gives 9.
    std::string r = makeRecords(Model::S, calendarMs(2026, 12, 31, 23, 59, 59), 500, 3);
    EXPECT_EQ(r.substr(0, 20), "2026:12:31 23:59:59\t");
    EXPECT_NE(r.find("\n2027:01:01 00:00:00\t"), std::string::npos);
    EXPECT_EQ(std::count(r.begin(), r.end(), '\n'), 3);
    EXPECT_EQ(std::count(r.begin(), r.end(), '\t'), 9);
}

class FactoryTest : public ::testing::Test {
protected:
    // Builds the board on the fixture's memory card and pins its host clock to a fixed date, so
    // every timestamp the test expects is predictable.
    void start(Model model, bool uploadOk = false) {
        BoardOptions o;
        o.model = model;
        o.uploadOk = uploadOk;
        initBoard(board, o, &card);
        board.hostTimeMs = calendarMs(2026, 12, 16, 8, 0, 0);
    }
    MemoryCard card;
    Board board;
};

TEST_F(FactoryTest, ModelSSequence) {
    start(Model::S, true);
    card.files["vornlog.adc"] = "old\n";
    std::vector<std::string> first =
        ask(board, "ti=090000 dt=261216;st;z;ad=100ms;go;wt 500;rm -f vornlog.adc;sn=p77=2612\n");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], "2026:12:16 09:00:00");  // "st" shows the clock just set
    EXPECT_EQ(first[1], "Ok");
    EXPECT_EQ(card.files.count("vornlog.adc"), 0u);
    EXPECT_EQ(findParam(board.params, "sn")->value, "p77=2612");

    board.hostTimeMs += 2500;  // 2.5 s of logging at 100 ms
    // Replies come in command order: st, 25 records, the upload-end line and ok, one listing line,
    // 16 ar channel lines, then t, d, and the echoed end marker last.
    std::vector<std::string> second = ask(board, "st;up vornlog.adc;ls;ar;t;z;d;ec endTstS\n");
    ASSERT_GT(second.size(), 40u);
    EXPECT_EQ(second[0], "2026:12:16 09:00:02");
    // The first uploaded record is marked with '>' and carries the time set by ti/dt, because
    // logging began right after it.
    EXPECT_EQ(second[1], ">2026:12:16 09:00:00\t998\t236\t23");
    // 2.5 s of logging at 100 ms gives 25 records, and the upload-end line counts them.
    EXPECT_EQ(second[26], "Upload end vornlog.adc, 25 lines");
    EXPECT_EQ(second[27], "ok");
    EXPECT_EQ(second[28].rfind("VORNLOG ADC ", 0), 0u);
    EXPECT_EQ(second[29], "a00: pivot=0   1000.4mV  18.5bits");
    EXPECT_EQ(second[30], "a01: pivot=0    238.4mV  18.5bits");
    EXPECT_EQ(second[45], "t=24 v=12.10");
    EXPECT_EQ(second[46], "dr=0 de=0 ad=0 dg=0");
    EXPECT_EQ(second[47], "endTstS");
    EXPECT_EQ(second.size(), 48u);
}

TEST_F(FactoryTest, ListingAndResolutionForms) {
    start(Model::F);
    card.files["vornrs2.txt"] = std::string(1000, 'x');
    card.files["a"] = "";
    std::vector<std::string> ls = ask(board, "ls\n");
    // Names are listed upper-cased and split at the dot into name and extension, followed by the
    // size in bytes.
    EXPECT_EQ(ls, (std::vector<std::string>{"A  0", "VORNRS2 TXT 1000"}));
    // Given a channel number, ar prints a single resolution line for that channel, reporting min,
    // max and their difference.
    EXPECT_EQ(ask(board, "ar12\n"), std::vector<std::string>{"res a12 min=1236 max=1243 delta=7 16 bits"});
    EXPECT_EQ(ask(board, "t\n"), std::vector<std::string>{"t=24"});
    // rm answers Error for a missing file unless -f is given, and it refuses a path containing
    // "..".
    EXPECT_EQ(ask(board, "rm nothere\n"), std::vector<std::string>{"Error"});
    EXPECT_TRUE(ask(board, "rm -f nothere\n").empty());
    EXPECT_EQ(ask(board, "rm ../x\n"), std::vector<std::string>{"Error"});
}

TEST_F(FactoryTest, FixtureFaults) {
    BoardOptions o;
    o.model = Model::S;
    // The expectations below read {3, 530, 0} as the third value of every record, and {1, 1100, 2}
    // as the first value of the second record.
    o.recordOverrides = {{3, 530, 0}, {1, 1100, 2}};
    o.misreadChannel = 7;
    o.diskRetries = 3;
    o.clockSkewS = -3;
    o.temperature = 40;
    o.supply = 12.6;
    o.uploadOk = true;
    initBoard(board, o, &card);
    board.hostTimeMs = calendarMs(2026, 12, 16, 8, 0, 0);
    ask(board, "ti=090000 dt=261216;z;ad=100ms;go\n");
    board.hostTimeMs += 300;
    std::vector<std::string> lines = ask(board, "st;up vornlog.adc;ar;ar;t;d\n");
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[0], "2026:12:16 08:59:57");          // 3 s behind the time set
    EXPECT_EQ(lines[1].substr(20), "\t998\t236\t530");   // every record's third value
    EXPECT_EQ(lines[2].substr(20), "\t1100\t240\t530");  // the second record's first one
    EXPECT_EQ(lines[3].substr(20), "\t999\t239\t530");
    // st, three records (300 ms at 100 ms), the upload-end line and ok take indexes 0 to 5. After
    // that, each ar prints 16 channel lines.
    const std::size_t firstAr = 6;
    EXPECT_EQ(lines[firstAr + 7], "a07: pivot=0     37.9mV  18.5bits");  // the first run misreads
    EXPECT_EQ(lines[firstAr + 16 + 7], "a07: pivot=0     25.4mV  18.5bits");
    // After the two ar blocks (6 + 16 + 16 = 38) come t with the supply voltage, then d, for 40
    // lines in all.
    EXPECT_EQ(lines[firstAr + 32], "t=40 v=12.60");
    // The three configured disk retries show up as the dr counter.
    EXPECT_EQ(lines[firstAr + 33].substr(0, 5), "dr=3 ");
}

TEST_F(FactoryTest, WaitIsAPauseOnTheLine) {
    start(Model::E);
    // The wait produces no text. It becomes a Pause chunk of 500 ms placed before the next
    // command's echo, so the delay is carried on the line itself.
    boardReceive(board, "wt 500;ec after\n");
    std::vector<OutChunk> c = testing::chunks(board);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].kind, OutChunk::Kind::Pause);
    EXPECT_EQ(c[0].value, 500);
    EXPECT_EQ(c[1].data, "after\r\n");
}

}  // namespace
}  // namespace vorn::boardsim
