/*
 * Drives a simulated board through its serial interface with GoogleTest: each test builds a fresh
 * board from BoardOptions, sends command text and checks the lines, chunks or parameter values
 * that come back. The ask, chunks and splitLines helpers turn the board's output into lines or
 * chunks, and findParam inspects state directly. The tests cover framing (CR/LF endings, pieces,
 * echo, overlong input), configuration download and listing, strictness, optional replies, the
 * clock, macros per model and firmware, baud switching and the fault options that corrupt, split
 * or silence replies.
 */
#include "board.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cctype>

namespace vorn::boardsim {
namespace {

using testing::ask;
using testing::chunks;
using testing::splitLines;

// " a2: <digits> <digits>.<2 digits> =[-]<digits>.<digits>"
bool isValueLine(const std::string& line, const std::string& id) {
    // The line must start with a space, the id and ": ", for example " a2: ".
    std::string head = " " + id + ": ";
    if (line.rfind(head, 0) != 0) return false;
    std::size_t i = head.size();
    // Advances i over a run of digits and returns how many it passed, so zero means there was no
    // number.
    auto digits = [&] {
        std::size_t start = i;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
        return i - start;
    };
    // Consumes one expected character, leaving i in place on a mismatch.
    auto take = [&](char c) { return i < line.size() && line[i] == c ? (++i, true) : false; };
    // Checks the fields in order: a count, a space, digits with exactly two decimals, a space and
    // '='.
    if (!digits() || !take(' ') || !digits() || !take('.') || digits() != 2 || !take(' ') || !take('=')) return false;
    // The sign is optional, so its result is not checked.
    take('-');
    return digits() && take('.') && digits() && i == line.size();
}

class BoardTest : public ::testing::Test {
protected:
    // Reinitialises the same board and card for each call, so a test can restart with new options
    // midway.
    void start(BoardOptions o = {}) { initBoard(board, o, &card); }
    Board board;
    MemoryCard card;
};

TEST_F(BoardTest, IdentityLineOfEachModel) {
    struct Case {
        Model model;
        const char* line;
    } cases[] = {{Model::E, "VornLog E v1404"},
                 {Model::F, "VornLog F v1404"},
                 {Model::S, "VornLog S v1404"},
                 {Model::Two, "VornLog v1404"}};
    for (const Case& c : cases) {
        BoardOptions o;
        o.model = c.model;
        o.answerVer = true;
        start(o);
        std::vector<std::string> lines = ask(board, "conf\n");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.line);
        // "ver" is answered only because answerVer is set, and with the same line as the listing's
        // first line.
        EXPECT_EQ(ask(board, "ver\n"), std::vector<std::string>{c.line});
    }
}

TEST_F(BoardTest, ListingEndsLinesWithCrLfAndEchoesNothing) {
    start();
    boardReceive(board, "conf\n");
    std::string out = boardDrain(board);
    EXPECT_EQ(out.rfind("VornLog S v1404\r\n", 0), 0u);
    EXPECT_EQ(out.find("conf"), std::string::npos);
    EXPECT_EQ(out.find("\n\n"), std::string::npos);
    // Every LF in the listing must come after a CR; the first LF is never at index 0 because the
    // listing starts with the identity line.
    for (std::size_t i = out.find('\n'); i != std::string::npos; i = out.find('\n', i + 1)) EXPECT_EQ(out[i - 1], '\r');
}

TEST_F(BoardTest, CommandsEndAtLfOrCrAndMayArriveInPieces) {
    start();
    for (const char* ending : {"\n", "\r", "\r\n"}) {
        std::vector<std::string> lines = ask(board, std::string("ad=5s") + ending);
        // Each ending in turn closes the command; "\r\n" must still give one "Ok", not a second
        // empty command.
        EXPECT_EQ(lines, std::vector<std::string>{"Ok"}) << "ending " << int(ending[0]);
    }
    std::string text = "as=2; am=3\n";
    // One byte per call, so the board must hold a partial line across calls.
    for (char c : text) boardReceive(board, std::string(1, c));
    EXPECT_EQ(splitLines(boardDrain(board)), std::vector<std::string>{"Ok"});
    EXPECT_EQ(findParam(board.params, "as")->value, "2");
    EXPECT_EQ(findParam(board.params, "am")->value, "3");
}

TEST_F(BoardTest, DownloadLinesAreAppliedAndListedBack) {
    start();
    EXPECT_EQ(ask(board, "ad=100ms; an=fast.adc; a3=k1*1.5+20,1\n"), std::vector<std::string>{"Ok"});
    EXPECT_EQ(ask(board, "m3=0,10s,a?;wt 1\n"), std::vector<std::string>{"Ok"});
    EXPECT_EQ(ask(board, "a3.name=Oven top\n"), std::vector<std::string>{"Ok"});
    std::vector<std::string> listing = ask(board, "conf\n");
    std::string all;
    for (const std::string& l : listing) all += l + "\n";
    EXPECT_NE(all.find("ad=100ms"), std::string::npos);
    EXPECT_NE(all.find("an=fast.adc"), std::string::npos);
    // The leading and trailing LFs make sure the macro's ';' and "wt 1" stay within one listed
    // line rather than being split as commands.
    EXPECT_NE(all.find("\nm3=0,10s,a?;wt 1\n"), std::string::npos);
    EXPECT_NE(all.find("\na3.name=Oven top\n"), std::string::npos);
}

TEST_F(BoardTest, FactoryEraseListsFactoryValues) {
    start();
    ask(board, "ad=100ms\n");
    // The erase runs before the listing in the same line, so the listing shows factory values.
    std::vector<std::string> lines = ask(board, "z;conf\n");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "VornLog S v1404");
    EXPECT_EQ(findParam(board.params, "ad")->value, "1s");
    EXPECT_EQ(findParam(board.params, "an")->value, "vornlog.adc");
    EXPECT_EQ(findParam(board.params, "m0")->value, "");
}

TEST_F(BoardTest, UnknownIdsAreIgnoredOrRefusedWhenStrict) {
    start();
    EXPECT_EQ(ask(board, "qq=1\n"), std::vector<std::string>{"Ok"});
    EXPECT_EQ(findParam(board.params, "qq"), nullptr);
    // "rn" exists only on model E; the default model S still answers Ok without strict mode.
    EXPECT_EQ(ask(board, "rn=x.txt\n"), std::vector<std::string>{"Ok"});  // model E only

    BoardOptions strict;
    strict.strict = true;
    start(strict);
    // In strict mode one unknown id fails the whole line with a single Error.
    EXPECT_EQ(ask(board, "ad=2s; qq=1\n"), std::vector<std::string>{"Error"});
    EXPECT_EQ(ask(board, "rn=x.txt\n"), std::vector<std::string>{"Error"});
    EXPECT_EQ(ask(board, "ad=2s\n"), std::vector<std::string>{"Ok"});
    // An id that is too long is refused like any unknown one.
    EXPECT_EQ(ask(board, "abcdefg=1\n"), std::vector<std::string>{"Error"});
}

TEST_F(BoardTest, OtherCommands) {
    start();
    EXPECT_TRUE(ask(board, "nonsense\n").empty());
    EXPECT_TRUE(ask(board, "\n\r\n").empty());
    EXPECT_TRUE(ask(board, "ti=120000 dt=010114\n").empty());
    std::vector<std::string> v = ask(board, "a2\n");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(isValueLine(v[0], "a2")) << v[0];
    std::vector<std::string> all = ask(board, "a?\n");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].rfind(" a0: ", 0), 0u);
    EXPECT_NE(all[0].find(" a15: "), std::string::npos);
    // The a16 channel is switched off by default, so "a?" stops at a15 and asking for a16 alone
    // gives Error.
    EXPECT_EQ(all[0].find(" a16: "), std::string::npos);  // off
    EXPECT_EQ(ask(board, "a16\n"), std::vector<std::string>{"Error"});
}

// Only the documented exchanges are answered by default; each further reply has its option, and
// the wording of a refusal or of an unknown command can be chosen.
TEST_F(BoardTest, RepliesBeyondTheExchangesFollowTheirOptions) {
    start();
    // A fixed host time makes the clock replies predictable: 2026-12-16 08:00:00.
    board.hostTimeMs = calendarMs(2026, 12, 16, 8, 0, 0);
    for (const char* line : {"ver\n", "ti\n", "ti ms\n", "help\n", "help ad\n", "nonsense\n", "ti=215430 dt=140409\n"})
        EXPECT_TRUE(ask(board, line).empty()) << line;

    struct Case {
        void (*set)(BoardOptions&);
        const char* sent;
        std::vector<std::string> answer;
    } cases[] = {
        {[](BoardOptions& o) { o.answerVer = true; }, "ver\n", {"VornLog S v1404"}},
        {[](BoardOptions& o) { o.answerTi = true; }, "ti\n", {"ti=080000 dt=261216"}},
        {[](BoardOptions& o) { o.answerTi = true; }, "ti ms\n", {"ti=080000 dt=261216 ms=000"}},
        {[](BoardOptions& o) { o.reportClock = true; }, "ti=215430 dt=140409\n", {"ti=215430 dt=140409"}},
        {[](BoardOptions& o) { o.reportClock = true; }, "ti=215430 dt=140409;ad=2s\n", {"ti=215430 dt=140409", "Ok"}},
        {[](BoardOptions& o) { o.reportClock = true; }, "ti\n", {}},
        {[](BoardOptions& o) { o.answerHelp = true; }, "help ad\n", {"ad: Data sample rate"}},
        {[](BoardOptions& o) { o.answerHelp = true; }, "help qq\n", {"Error"}},
        {[](BoardOptions& o) { o.unknownReply = "What?"; }, "nonsense\n", {"What?"}},
        {[](BoardOptions& o) { o.unknownReply = "What?"; }, "ver\n", {"What?"}},
        {[](BoardOptions& o) { o.unknownReply = "What?"; }, "ad=2s\n", {"Ok"}},
        {[](BoardOptions& o) { o.refusalReply = "refused"; }, "abcdefg=1\n", {"refused"}},
        {[](BoardOptions& o) { o.refusalReply = "refused"; }, "bi=12345\n", {"refused"}},
        {[](BoardOptions& o) { o.refusalReply = "refused"; }, "ti=256000\n", {"refused"}},
    };
    for (const Case& c : cases) {
        BoardOptions o;
        c.set(o);
        start(o);
        // Set after start, since start reinitialises the board.
        board.hostTimeMs = calendarMs(2026, 12, 16, 8, 0, 0);
        EXPECT_EQ(ask(board, c.sent), c.answer) << c.sent;
    }
}

TEST_F(BoardTest, ClockIsSetAndReported) {
    BoardOptions o;
    o.answerTi = true;
    start(o);
    board.hostTimeMs = calendarMs(2026, 12, 16, 8, 0, 0);
    EXPECT_EQ(ask(board, "ti\n"), std::vector<std::string>{"ti=080000 dt=261216"});
    EXPECT_TRUE(ask(board, "ti=215430 dt=140409\n").empty());  // the board answers nothing
    EXPECT_EQ(ask(board, "ti\n"), std::vector<std::string>{"ti=215430 dt=140409"});
    // 21:54:30 plus 3 h 5 s gives 00:54:35 on the next day, 10 April.
    board.hostTimeMs += 3 * 3600 * 1000 + 5000;  // the clock runs on, past midnight
    EXPECT_EQ(ask(board, "ti\n"), std::vector<std::string>{"ti=005435 dt=140410"});
    // An hour of 25 is refused, and the clock keeps its value.
    EXPECT_EQ(ask(board, "ti=256000\n"), std::vector<std::string>{"Error"});
    EXPECT_EQ(ask(board, "dt=140230\n"), std::vector<std::string>{});  // read as day 30 of Feb: 2 Mar
    EXPECT_EQ(ask(board, "ti\n"), std::vector<std::string>{"ti=005435 dt=140302"});
}

TEST_F(BoardTest, ClockWithMillisecondsAndStartOffset) {
    BoardOptions o;
    o.clockOffsetS = -3600;
    o.answerTi = true;
    start(o);
    board.hostTimeMs = calendarMs(2026, 12, 16, 8, 0, 0) + 250;
    // An offset of -3600 s turns host 08:00:00.250 into board 07:00:00.250.
    EXPECT_EQ(ask(board, "ti ms\n"), std::vector<std::string>{"ti=070000 dt=261216 ms=250"});
    // Setting the time drops the 250 ms, so the board reads 12:34:56.000 at this host time.
    EXPECT_TRUE(ask(board, "ti=123456\n").empty());  // set at the whole second it names
    board.hostTimeMs += 1042;
    // 1042 ms later the board reads 12:34:57.042.
    EXPECT_EQ(ask(board, "ti ms\n"), std::vector<std::string>{"ti=123457 dt=261216 ms=042"});
}

TEST_F(BoardTest, MacrosByModelAndFirmware) {
    struct Case {
        Model model;
        int firmware;
        int macros;
    };
    const Case cases[] = {
        {Model::E, 1404, 0}, {Model::F, 602, 0}, {Model::F, 603, 10}, {Model::S, 1404, 20}, {Model::Two, 1404, 20}};
    for (const Case& c : cases) {
        BoardOptions o;
        o.model = c.model;
        o.firmwareVersion = c.firmware;
        o.strict = true;
        start(o);
        int count = 0;
        for (int n = 0; n < 20; ++n) count += findParam(board.params, "m" + std::to_string(n)) != nullptr;
        EXPECT_EQ(count, c.macros) << static_cast<int>(c.model) << " v" << c.firmware;
        // Strict mode refuses m3 exactly when the model has no macros.
        EXPECT_EQ(ask(board, "m3=0,60,ld\n"), std::vector<std::string>{c.macros ? "Ok" : "Error"});
    }
    start();
    EXPECT_EQ(findParam(board.params, "m1")->value, "0,1h,ad=1s;wt 5");
    // "-" empties the macro; any other text, even with ';', is stored verbatim.
    EXPECT_EQ(ask(board, "m1=-\n"), std::vector<std::string>{"Ok"});  // "-" clears
    EXPECT_EQ(findParam(board.params, "m1")->value, "");
    EXPECT_EQ(ask(board, "m1=0,60,x;y\n"), std::vector<std::string>{"Ok"});
    EXPECT_EQ(findParam(board.params, "m1")->value, "0,60,x;y");
}

TEST_F(BoardTest, OverlongLineIsCutNotFatal) {
    start();
    std::string line = "ad=" + std::string(5000, '7') + "\n";
    EXPECT_EQ(ask(board, line), std::vector<std::string>{"Ok"});
    // The 5000-digit value is cut to kMaxValueLength and the line still answers Ok.
    EXPECT_EQ(findParam(board.params, "ad")->value.size(), kMaxValueLength);
}

TEST_F(BoardTest, EchoWhenAsked) {
    BoardOptions o;
    o.echo = true;
    o.answerVer = true;
    start(o);
    boardReceive(board, "ver\r\n");
    // The echo comes before the reply and keeps the line's own CR LF.
    EXPECT_EQ(boardDrain(board), "ver\r\nVornLog S v1404\r\n");
}

TEST_F(BoardTest, BaudSwitchAnswersFirstThenChangesSpeed) {
    start();
    boardReceive(board, "bi=9600\n");
    std::vector<OutChunk> c = chunks(board);
    ASSERT_EQ(c.size(), 2u);
    // The reply is queued before the Baud chunk, so "Ok" goes out at the old speed.
    EXPECT_EQ(c[0].data, "Ok\r\n");
    EXPECT_EQ(c[1].kind, OutChunk::Kind::Baud);
    EXPECT_EQ(c[1].value, 9600);
    EXPECT_EQ(board.baud, 9600);
    boardReceive(board, "bi=12345\n");
    c = chunks(board);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].data, "Error\r\n");
    // An unsupported speed gives Error and no Baud chunk, and the board keeps its speed.
    EXPECT_EQ(board.baud, 9600);
}

TEST_F(BoardTest, FaultOptions) {
    BoardOptions o;
    o.noReply = true;
    start(o);
    EXPECT_EQ(ask(board, "conf\nad=1\n"), std::vector<std::string>{});

    o = {};
    o.replyText = "Ok ";
    start(o);
    EXPECT_EQ(ask(board, "ad=1\n"), std::vector<std::string>{"Ok "});

    o = {};
    o.garbage = true;
    start(o);
    std::vector<std::string> g = ask(board, "ad=1\n");
    ASSERT_EQ(g.size(), 1u);
    // Garbage comes before the reply, so the line is longer than "Ok" yet ends with it, and it
    // contains no NUL byte.
    EXPECT_GT(g[0].size(), 2u);
    EXPECT_EQ(g[0].substr(g[0].size() - 2), "Ok");
    EXPECT_EQ(g[0].find('\0'), std::string::npos);

    o = {};
    o.split = true;
    start(o);
    boardReceive(board, "ad=1\n");
    std::vector<OutChunk> c = chunks(board);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[1].kind, OutChunk::Kind::Pause);
    // The reply is split into two data chunks around a pause of more than 100.
    EXPECT_GT(c[1].value, 100);
    EXPECT_EQ(c[0].data + c[2].data, "Ok\r\n");
}

TEST_F(BoardTest, ChunksRespectTheirSizeLimit) {
    start();
    boardReceive(board, "conf\n");
    std::size_t pending = boardPendingData(board);
    EXPECT_GT(pending, 1000u);
    OutChunk c;
    ASSERT_TRUE(boardNextChunk(board, 10, c));
    // The 10-byte limit cuts mid-line, and the rest stays pending.
    EXPECT_EQ(c.data, "VornLog S ");
    EXPECT_EQ(boardPendingData(board), pending - 10);
}

}  // namespace
}  // namespace vorn::boardsim
