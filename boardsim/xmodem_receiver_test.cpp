/*
 * Drives the XMODEM receiver directly with hand-built blocks and chosen millisecond times,
 * recording stored data in a map keyed by address. Each test starts a transfer, pushes bytes
 * through feed, which also checks that every byte was consumed, and compares the answers and the
 * final state.
 */
#include "xmodem_receiver.h"

#include "platform/crc16_xmodem.h"

#include <gtest/gtest.h>

#include <map>

namespace vorn::boardsim {
namespace {

// Pads the data to 128 bytes with 0x1A, then frames it as SOH, number, 255 - number, data and the
// CRC with its high byte first.
std::string block(std::uint8_t number, std::string data) {
    data.resize(kXmodemBlockData, '\x1A');
    std::uint16_t crc = crc16Xmodem(data);
    std::string b{kSoh, static_cast<char>(number), static_cast<char>(255 - number)};
    b += data;
    b += static_cast<char>(crc >> 8);
    b += static_cast<char>(crc & 0xFF);
    return b;
}

struct Rx : ::testing::Test {
    XmodemReceiver rx;
    std::map<std::uint32_t, std::string> stored;
    // A second store to the same address overwrites the first, so stored.size() counts distinct
    // addresses.
    XmodemStore store = [this](std::uint32_t a, std::string_view d) { stored[a] = std::string(d); };
    std::string feed(const std::string& bytes, std::int64_t now = 0) {
        std::size_t used = 0;
        std::string out = xmodemReceive(rx, bytes, now, used, store);
        EXPECT_EQ(used, bytes.size());
        return out;
    }
};

TEST_F(Rx, AcknowledgesGoodBlocksRefusesBadOnesAndEndsOnEot) {
    EXPECT_EQ(xmodemStart(rx, 0x1000, 0), "C");
    EXPECT_EQ(feed("\x55" + block(1, "one")), std::string(1, kAck)) << "noise before SOH is skipped";
    std::string bad = block(2, "two");
    // Offset 40 falls in the data, which starts at offset 3, so only the CRC check fails.
    bad[40] ^= 1;
    EXPECT_EQ(feed(bad), std::string(1, kNak)) << "CRC";
    std::string badComplement = block(2, "two");
    // Index 2 is the complement; zero makes the sum 2 + 0, not 0xFF.
    badComplement[2] = 0;
    EXPECT_EQ(feed(badComplement), std::string(1, kNak)) << "complement";
    std::string good = block(2, "two");
    EXPECT_EQ(feed(good.substr(0, 50)), "");
    EXPECT_EQ(feed(good.substr(50)), std::string(1, kAck)) << "a block may come in pieces";
    EXPECT_EQ(feed(block(2, "two")), std::string(1, kAck)) << "a repeat is acknowledged";
    EXPECT_EQ(feed(std::string(1, kEot)), std::string(1, kAck));
    EXPECT_EQ(rx.state, XmodemReceiver::State::Done);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0x1000].substr(0, 3), "one");
    // The second block lands 128 bytes after the first: 0x1000 + 0x80 = 0x1080.
    EXPECT_EQ(stored[0x1080].substr(0, 3), "two");
}

TEST_F(Rx, CancelsABlockOutOfSequence) {
    xmodemStart(rx, 0, 0);
    // Block 3, when 1 is expected, is neither the expected block nor a repeat of the previous one.
    EXPECT_EQ(feed(block(3, "x")), std::string(2, kCan));
    EXPECT_EQ(rx.state, XmodemReceiver::State::Failed);
    EXPECT_TRUE(stored.empty());
}

TEST_F(Rx, InvitesEverySecondThenGivesUp) {
    EXPECT_EQ(xmodemStart(rx, 0, 1000), "C");
    // The first invite went at 1000, so the next one is due at 1000 + 1000.
    EXPECT_EQ(xmodemNextWakeMs(rx), 2000);
    EXPECT_EQ(xmodemTick(rx, 1500), "");
    for (int i = 2; i <= kXmodemMaxInvites; ++i) EXPECT_EQ(xmodemTick(rx, 1000 * i), "C") << i;
    EXPECT_EQ(xmodemTick(rx, 1000 * (kXmodemMaxInvites + 1)), "");
    EXPECT_EQ(rx.state, XmodemReceiver::State::Failed);
}

TEST_F(Rx, AStalledBlockIsDroppedAndRefused) {
    xmodemStart(rx, 0, 0);
    feed(block(1, "a").substr(0, 20), 100);
    EXPECT_EQ(xmodemTick(rx, 1099), "");
    // The partial block's last byte came at 100, so the stall is reached at 100 + 1000 = 1100, not
    // at 1099.
    EXPECT_EQ(xmodemTick(rx, 1100), std::string(1, kNak));
    EXPECT_EQ(feed(block(1, "a"), 1200), std::string(1, kAck));
}

TEST_F(Rx, RefusesTheChosenBlockOnce) {
    rx.refuseBlock = 2;
    xmodemStart(rx, 0, 0);
    EXPECT_EQ(feed(block(1, "a")), std::string(1, kAck));
    EXPECT_EQ(feed(block(2, "b")), std::string(1, kNak));
    // The resend is the third whole block seen, so the refusal of block 2 does not happen again.
    EXPECT_EQ(feed(block(2, "b")), std::string(1, kAck));
    EXPECT_EQ(stored.size(), 2u);
}

}  // namespace
}  // namespace vorn::boardsim
