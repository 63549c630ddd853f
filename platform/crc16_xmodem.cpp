/*
 * Computes the XMODEM CRC bit by bit: each byte is XORed into the high byte, then eight shifts
 * apply the polynomial.
 */
#include "crc16_xmodem.h"

std::uint16_t crc16Xmodem(const unsigned char* data, std::size_t size, std::uint16_t crc) {
    for (std::size_t i = 0; i < size; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}
