// Firmware images for the transfers' tests and benchmarks, made on the spot: random bytes whose
// last word is chosen so the image's checksum equals a board's check value (as sealbin does).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "check_values.h"

// An Intel-hex image of `size` bytes whose 16-bit word checksum is `check`.
inline std::vector<unsigned char> sealedHexImage(std::size_t size, std::uint16_t check, unsigned seed = 7) {
    std::vector<unsigned char> bytes(size);
    std::mt19937 rng(seed);
    for (auto& b : bytes) b = static_cast<unsigned char>(rng());
    bytes[size - 2] = bytes[size - 1] = 0;
    std::uint16_t last = static_cast<std::uint16_t>(vorn::check::hexImageChecksum(bytes.data(), size) ^ check);
    bytes[size - 2] = static_cast<unsigned char>(last & 0xFF);
    bytes[size - 1] = static_cast<unsigned char>(last >> 8);
    return bytes;
}

// A binary image of `size` bytes (a multiple of 4) whose 32-bit word sum is `check`.
inline std::vector<unsigned char> sealedBinaryImage(std::size_t size, std::uint32_t check, unsigned seed = 9) {
    std::vector<unsigned char> bytes(size);
    std::mt19937 rng(seed);
    for (auto& b : bytes) b = static_cast<unsigned char>(rng());
    for (std::size_t i = size - 4; i < size; ++i) bytes[i] = 0;
    std::uint32_t last = check - vorn::check::binaryImageChecksum(bytes.data(), size);
    for (std::size_t i = 0; i < 4; ++i) bytes[size - 4 + i] = static_cast<unsigned char>(last >> (8 * i));
    return bytes;
}

inline std::string asText(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }
