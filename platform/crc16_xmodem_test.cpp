/*
 * Checks the CRC against fixed expected values, the empty input giving the initial 0, and checks
 * that a split input fed piece by piece matches the whole.
 */
#include "platform/crc16_xmodem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Crc16Xmodem, KnownValues) {
    struct Case {
        std::string data;
        std::uint16_t crc;
    } cases[] = {
        {"123456789", 0x31C3}, {std::string(128, '\x00'), 0x0000}, {std::string(128, '\xFF'), 0xEDA9}, {"", 0x0000},
        {"A", 0x58E5},
    };
    for (const Case& c : cases) EXPECT_EQ(crc16Xmodem(c.data), c.crc) << c.data.size() << " bytes";
}

TEST(Crc16Xmodem, ContinuesAcrossPieces) {
    std::string all = "123456789";
    // The first four bytes' CRC is passed as the start value for the remaining five.
    EXPECT_EQ(crc16Xmodem(all.substr(4), crc16Xmodem(all.substr(0, 4))), 0x31C3);
}

}  // namespace
