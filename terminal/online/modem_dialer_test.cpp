// The Hayes dialler driven directly: clicks, ticks and the carrier in; writes, messages, state out.
#include "online/modem_dialer.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// The fixture's default Catalogue supplies the status words the tests expect ("Calling", "Online",
// "Disconnect", "Offline").
struct Dialer : ::testing::Test {
    Catalogue texts;
    ModemDialer dialer{texts};
    // Virtual clock: tick() moves it 100 ms per call; tests that need other steps pass their own
    // times.
    std::int64_t now = 0;
    bool portOpen = true;
    // How often the dialler asked for the port; portOpen is what it gets back.
    int opens = 0;

    DialerOutput click(const char* phone) {
        return dialer.click(phone, now, [this] {
            ++opens;
            return portOpen;
        });
    }
    DialerOutput tick(bool carrier, bool ended = false) {
        now += 100;
        return dialer.tick(carrier, ended, now);
    }
    // Dial and come online.
    void online() {
        click("0123456789 office");
        tick(false);
        ASSERT_EQ(tick(true).status, "Online 0123456789 office");
        ASSERT_EQ(dialer.state(), 2);
    }
};

TEST_F(Dialer, ClickDialsTheNumberOfThePhoneText) {
    struct Case {
        const char* phone;
        const char* write;  // nullptr: nothing sent, state stays 0
    } cases[] = {
        {"0123456789 office", "atd0123456789\r"},
        {"tel 123 4567", "atd4567\r"},
        {"abc", nullptr},
    };
    // A fresh dialler for each case, so every click starts from state 0.
    for (const auto& c : cases) {
        ModemDialer d(texts);
        DialerOutput out = d.click(c.phone, 0, [] { return true; });
        if (c.write) {
            ASSERT_EQ(out.writes.size(), 1u) << c.phone;
            EXPECT_EQ(out.writes[0], c.write);
            EXPECT_EQ(out.messages[0] + "\r", c.write);
            // c.write + 3 skips "atd" and the length drops those three and the "\r": "atd4567\r"
            // gives the status "Calling 4567".
            EXPECT_EQ(out.status, "Calling " + std::string(c.write + 3, std::strlen(c.write) - 4));
            EXPECT_EQ(d.state(), 1);
            EXPECT_EQ(d.buttonState(), 2);
        } else {
            EXPECT_TRUE(out.writes.empty()) << c.phone;
            EXPECT_EQ(d.state(), 0);
        }
    }
}

// The open is tried exactly once; when it fails, nothing is written and the state stays 0.
TEST_F(Dialer, APortThatDoesNotOpenDialsNothing) {
    portOpen = false;
    DialerOutput out = click("0123456789");
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(out.writes.empty());
    EXPECT_EQ(dialer.state(), 0);
}

TEST_F(Dialer, HangUpSendsEscapeThenAthAfterElevenQuietTicksAndGoesOfflineOnCarrierLoss) {
    online();
    DialerOutput out = click("ignored");
    EXPECT_EQ(out.writes, std::vector<std::string>{"+++"});
    EXPECT_EQ(out.status, "Disconnect");
    EXPECT_EQ(dialer.state(), 3);
    EXPECT_TRUE(dialer.holdingLink());
    const std::int64_t escapeAt = now;
    int ticks = 0;
    // Stops at the first tick that writes; the limit of 50 keeps a broken countdown from looping
    // for ever.
    for (;;) {
        out = tick(true);
        ++ticks;
        if (!out.writes.empty()) break;
        ASSERT_TRUE(dialer.holdingLink());
        ASSERT_LT(ticks, 50);
    }
    EXPECT_EQ(out.writes, std::vector<std::string>{"ATH\r"});
    EXPECT_EQ(out.messages, std::vector<std::string>{"ath"});
    // With 100 ms ticks, 11 ticks reach the 1100 ms guard at the same time.
    EXPECT_EQ(ticks, ModemDialer::kHangupTicks);
    EXPECT_GE(now - escapeAt, ModemDialer::kGuardMs);
    EXPECT_FALSE(dialer.holdingLink());
    // After "ATH" the dialler stays in state 3 until the carrier drops.
    EXPECT_EQ(dialer.state(), 3);
    out = tick(false);
    EXPECT_EQ(dialer.state(), 0);
    EXPECT_EQ(out.status, "Offline");
    EXPECT_EQ(dialer.buttonState(), 0);
}

// 10 ms ticks would finish 11 ticks in 110 ms; the guard must still hold "ATH" back until 1100 ms.
// At most 400 ticks (4000 ms) are tried.
TEST_F(Dialer, FastTicksStillKeepTheGuardTime) {
    online();
    click("x");
    const std::int64_t escapeAt = now;
    DialerOutput out;
    for (int i = 0; i < 400 && out.writes.empty(); ++i) {
        now += 10;  // ticks arriving in quick succession
        out = dialer.tick(true, false, now);
    }
    ASSERT_EQ(out.writes, std::vector<std::string>{"ATH\r"});
    EXPECT_GE(now - escapeAt, ModemDialer::kGuardMs);
}

// Losing the carrier online goes offline without writing anything.
TEST_F(Dialer, CarrierLostWhileOnlineGoesOffline) {
    online();
    DialerOutput out = tick(false);
    EXPECT_EQ(dialer.state(), 0);
    EXPECT_EQ(out.status, "Offline");
    EXPECT_EQ(dialer.buttonState(), 0);
    EXPECT_TRUE(out.writes.empty());
}

// A result line with no carrier returns to 0, and a second click dials again normally.
TEST_F(Dialer, ACallThatEndsWithoutCarrierGoesOfflineAndANewDialWorks) {
    click("0123456789");
    DialerOutput out = tick(false, true);  // BUSY
    EXPECT_EQ(dialer.state(), 0);
    EXPECT_EQ(out.status, "Offline");
    out = click("0123456789");
    EXPECT_EQ(out.writes, std::vector<std::string>{"atd0123456789\r"});
    EXPECT_EQ(dialer.state(), 1);
}

TEST_F(Dialer, ACallEndsOfflineWithItsReasonOrAfterTheDialTimeOut) {
    DialerOutput out = click("42515");
    EXPECT_EQ(out.messages, (std::vector<std::string>{"atd42515", "Waiting up to 60 s for the modem's answer"}));
    // The reason text is passed through as given: "Error" becomes "Call ended: Error".
    out = dialer.tick(false, true, now + 100, "Error");
    EXPECT_EQ(dialer.state(), 0);
    EXPECT_EQ(out.messages, std::vector<std::string>{"Call ended: Error"});
    EXPECT_EQ(out.status, "Offline");

    // Silence: still calling a moment before the time-out, offline with the reason at it.
    dialer.setDialTimeoutMs(5000);
    now = 1000;
    click("42515");
    out = dialer.tick(false, false, now + 4999);
    EXPECT_EQ(dialer.state(), 1);
    EXPECT_TRUE(out.messages.empty());
    out = dialer.tick(false, false, now + 5000);
    EXPECT_EQ(dialer.state(), 0);
    EXPECT_EQ(out.messages, std::vector<std::string>{"Call ended: no answer from the modem within 5 s"});
    EXPECT_EQ(out.status, "Offline");
    EXPECT_TRUE(out.writes.empty());
}

// A click in state 1 also hangs up; the next tick sees no carrier and goes straight to 0 without
// sending "ATH".
TEST_F(Dialer, ClickWhileCallingHangsUp) {
    click("0123456789");
    tick(false);
    DialerOutput out = click("x");
    EXPECT_EQ(out.writes, std::vector<std::string>{"+++"});
    EXPECT_EQ(dialer.state(), 3);
    tick(false);
    EXPECT_EQ(dialer.state(), 0);
    EXPECT_FALSE(dialer.holdingLink());
}

TEST(ModemResultLines, CarrierWordsOfTheModem) {
    struct Case {
        const char* line;
        ModemResult result;
    } cases[] = {
        {"CONNECT 9600", ModemResult::Connect},
        {"CONNECT", ModemResult::Connect},
        {"NO CARRIER", ModemResult::CallEnded},
        {"BUSY", ModemResult::CallEnded},
        {"NO ANSWER", ModemResult::CallEnded},
        {"NO DIALTONE", ModemResult::CallEnded},
        {"ERROR", ModemResult::CallEnded},
        {"ERROR\r", ModemResult::CallEnded},
        {"Error", ModemResult::CallEnded},
        {"no carrier", ModemResult::CallEnded},
        {"NO DIAL TONE", ModemResult::CallEnded},
        {"Connect 2400", ModemResult::Connect},
        {"OK", ModemResult::None},
        {"ERROR in line 3", ModemResult::None},
        {"conf", ModemResult::None},
        {"", ModemResult::None},
    };
    for (const auto& c : cases) EXPECT_EQ(modemResultOf(c.line), c.result) << c.line;
}

}  // namespace
