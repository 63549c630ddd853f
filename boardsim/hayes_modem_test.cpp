// The modem front end of vornsim: command state, dial, data, escape with guard times, hang-up.
#include "hayes_modem.h"

#include <gtest/gtest.h>

namespace vorn::boardsim {
namespace {

// The fixture's clock starts at 10000 ms. after() advances it, runs the modem's timers and returns
// the replies they produced.
struct Modem : ::testing::Test {
    ModemOptions options;
    std::int64_t now = 10000;
    std::string pc(HayesModem& m, std::string_view bytes) { return m.fromPc(bytes, now); }
    std::string after(HayesModem& m, int ms) {
        now += ms;
        m.poll(now);
        return m.takeReplies();
    }
};

TEST_F(Modem, CommandStateAnswersOkOrError) {
    HayesModem m(options);
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"AT\r", "OK\r\n"}, {"at&f\r", "OK\r\n"},   {"hello\r", "ERROR\r\n"},
        {"\r", ""},         {"ATD\r", "ERROR\r\n"}, {"ATH\r", "OK\r\n"},
    };
    // Command-state input never reaches the board. An empty line gets no reply, ATD without digits
    // is an error, and ATH without a call is a plain OK.
    for (const auto& c : cases) {
        EXPECT_EQ(pc(m, c.in), "") << c.in;  // nothing reaches the board
        EXPECT_EQ(m.takeReplies(), c.out) << c.in;
    }
}

TEST_F(Modem, DialConnectsThenDataPassesAndEscapeNeedsSilenceOnBothSides) {
    options.connectMs = 300;
    HayesModem m(options);
    // With connectMs at 300, the dial at 10000 is answered at 10300: not yet at 10100, connected
    // by 10350.
    pc(m, "atd0123456789\r");
    EXPECT_EQ(after(m, 100), "");
    EXPECT_EQ(after(m, 250), "CONNECT 9600\r\n");
    EXPECT_TRUE(m.dataState());
    EXPECT_EQ(pc(m, "conf\n"), "conf\n");
    EXPECT_EQ(m.fromBoard("Ok\r\n"), "Ok\r\n");
    // "+++" right after data is data.
    now += 10;
    // Only 10 ms after the last data byte, the first '+' lacks its guard time, so no escape is
    // counted.
    EXPECT_EQ(pc(m, "+++"), "+++");
    EXPECT_EQ(after(m, 1500), "");
    EXPECT_TRUE(m.dataState());
    // After a second of silence, but followed by data: still data.
    now += 1200;
    pc(m, "+++");
    now += 200;
    // The 'x' 200 ms after the pluses resets the count, so the escape never fires.
    pc(m, "x");
    EXPECT_EQ(after(m, 1500), "");
    // Silence before and after: command state, carrier kept until ATH.
    now += 1200;
    pc(m, "+++");
    // 1100 ms of silence after the third '+' exceeds the 1000 ms guard.
    EXPECT_EQ(after(m, 1100), "OK\r\n");
    EXPECT_FALSE(m.dataState());
    EXPECT_TRUE(m.carrier());
    // In the online command state the board's output is dropped, though the carrier stays until
    // ATH.
    EXPECT_EQ(m.fromBoard("lost\r\n"), "");
    EXPECT_EQ(pc(m, "ATH\r"), "");
    EXPECT_EQ(m.takeReplies(), "OK\r\nNO CARRIER\r\n");
    EXPECT_FALSE(m.carrier());
}

TEST_F(Modem, BusyWrongNumberAndRemoteDrop) {
    options.busy = true;
    HayesModem busy(options);
    pc(busy, "atd1234\r");
    EXPECT_EQ(busy.takeReplies(), "BUSY\r\n");

    options.busy = false;
    options.number = "5555";
    options.connectMs = 0;
    HayesModem picky(options);
    // A number other than the configured one gets NO ANSWER once the connect time passes. With
    // connectMs at 0, that is due at the very next poll.
    pc(picky, "atd1234\r");
    EXPECT_EQ(after(picky, 1), "NO ANSWER\r\n");
    pc(picky, "atd5555\r");
    EXPECT_EQ(after(picky, 1), "CONNECT 9600\r\n");

    options.dropAfter = 6;
    HayesModem drop(options);
    pc(drop, "atd5555\r");
    after(drop, 1);
    EXPECT_EQ(drop.fromBoard("abcd"), "abcd");
    // Six bytes is the limit: the second write passes only its first two bytes, followed by the
    // hang-up notice.
    EXPECT_EQ(drop.fromBoard("efgh"), "ef\r\nNO CARRIER\r\n");
    EXPECT_FALSE(drop.carrier());
    EXPECT_EQ(drop.fromBoard("more"), "");
}

TEST_F(Modem, AChosenResultEndsEveryDialAndSilentNeverAnswers) {
    options.connectMs = 50;
    for (const char* result : {"ERROR", "BUSY", "NO CARRIER", "NO DIALTONE", "NO ANSWER"}) {
        options.result = result;
        HayesModem m(options);
        pc(m, "atd1234\r");
        EXPECT_EQ(after(m, 10), "") << result;
        EXPECT_EQ(after(m, 50), std::string(result) + "\r\n");
        EXPECT_FALSE(m.carrier());
        EXPECT_EQ(pc(m, "AT\r"), "");  // back in the command state
        EXPECT_EQ(m.takeReplies(), "OK\r\n");
    }
    options.result = "silent";
    HayesModem silent(options);
    pc(silent, "atd1234\r");
    // Even far past the connect time, a silent dial gives no reply and leaves nothing to wake for.
    EXPECT_EQ(after(silent, 100000), "");
    EXPECT_EQ(silent.nextWakeMs(), -1);
    EXPECT_FALSE(silent.carrier());
}

}  // namespace
}  // namespace vorn::boardsim
