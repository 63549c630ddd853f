/*
 * Computes the XMODEM CRC-16 bit by bit: each byte is folded into the high byte of the register,
 * which is then shifted left eight times with 0x1021 applied whenever the top bit falls out.
 */
#include "transfer/xmodem_crc.h"

std::uint16_t xmodemCrc16(const unsigned char* data, std::size_t length) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ (static_cast<std::uint16_t>(data[i]) << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}
