// The CRC-16 of XMODEM-CRC blocks: polynomial 0x1021, initial value 0, most significant bit first,
// no final inversion. A pure function; the ROM-monitor download sends it after each 128-byte block.
#pragma once

#include <cstddef>
#include <cstdint>

std::uint16_t xmodemCrc16(const unsigned char* data, std::size_t length);
