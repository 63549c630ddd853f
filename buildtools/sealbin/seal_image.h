// Stamping of firmware images so that their checksum equals a board's check value
// (check_values.h holds the values and the checksums).
//  - Binary images: padded with zeros to whole 32-bit words, then words are appended (first
//    the correction, then zeros) until the length is a multiple of 4096 and the 32-bit word
//    sum equals the check value.
//  - Intel-hex images: the data records are loaded into a 128 KiB buffer filled with 0xFF,
//    the last word of the memory size is set so that the 16-bit exclusive-or of all its words
//    equals the check value, and the memory is written back as records of 32 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::sealbin {

inline constexpr std::size_t kHexBufferSize = 131072;
inline constexpr std::uint32_t kMaxMemoryWords = 0x8000;

// Seals a binary image in place; returns whether it changed.
bool sealBinaryImage(std::string& image, std::uint32_t checkValue);

// Loads the type-00 records of an Intel-hex text into `memory` (kHexBufferSize bytes).
// Returns false with `error` (naming the line) for a record longer than its line.
bool loadHexRecords(std::string_view text, std::vector<unsigned char>& memory, std::string& error);

// Stamps the checksum into the last word of `memoryWords` words (1..kMaxMemoryWords).
void stampHexMemory(std::vector<unsigned char>& memory, std::uint32_t memoryWords, std::uint32_t checkValue);

// The sealed image text: records ":20aaaa00<32 bytes>" (a last partial one is shorter), no
// checksums and no end record, lower-case hexadecimal.
std::string sealedHexText(const std::vector<unsigned char>& memory, std::uint32_t memoryWords);

// The whole program: `argv` includes the program path; messages are appended to `console`.
// Returns the exit status.
int runSealbin(const std::vector<std::string>& argv, std::string& console);

}  // namespace vorn::sealbin
