// The 16-bit check value of XMODEM-CRC blocks: polynomial 0x1021, initial value 0, bits taken
// most significant first, no final inversion. Shared by the PC's sender and the simulated
// board's receiver, so both sides compute it the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// CRC of `size` bytes, continuing from `crc` (0 for a fresh block).
std::uint16_t crc16Xmodem(const unsigned char* data, std::size_t size, std::uint16_t crc = 0);

inline std::uint16_t crc16Xmodem(std::string_view bytes, std::uint16_t crc = 0) {
    return crc16Xmodem(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), crc);
}
