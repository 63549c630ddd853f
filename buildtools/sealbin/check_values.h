// Board check values and image checksums, shared by sealbin and VornTerm's firmware download.
//
// Every board's boot loader accepts only images whose checksum equals the check value of its
// model. sealbin stamps an image so that its checksum becomes a given value; the firmware
// download computes the same checksum over an image and looks the value up to find the board
// the image is for. Both sides include this header so the values and the arithmetic agree.
//
// How to use it:
//   - Intel-hex images (models 2, E, F): load the data bytes of the type-00 records into a
//     buffer (16-bit addresses), then hexImageChecksum(buffer, byteCount) gives the 16-bit
//     exclusive-or of the little-endian words. A sealed image for model M has
//     hexImageChecksum == checkValueOf(M) and exactly hexImageBytesOf(M) bytes.
//   - Binary images (model S): binaryImageChecksum(bytes, length) gives the 32-bit sum of
//     the whole little-endian 32-bit words (a trailing partial word does not count).
//   - modelForCheckValue(checksum) gives the model letter ('2', 'E', 'F', 'S') whose check
//     value equals the checksum, or '?' when none does.
//   - Make files pass the same values to sealbin, e.g. for model E:
//       sealbin app.hex app_e.hex 3E00 ABCD
//
// Header only, no state, no Qt.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn::check {

// The check values (A to C fit in 16 bits, D uses all 32 bits).
inline constexpr std::uint32_t kCheckModel2 = 0x5A2Cu;      // value A, Intel-hex images
inline constexpr std::uint32_t kCheckModelE = 0xABCDu;      // value B, Intel-hex images
inline constexpr std::uint32_t kCheckModelF = 0x7E3Fu;      // value C, Intel-hex images
inline constexpr std::uint32_t kCheckModelS = 0xD5A1C0DEu;  // value D, binary images

// Model letter of an image whose checksum matches no board.
inline constexpr char kUnknownModel = '?';

struct BoardCheck {
    char model;                // '2', 'E', 'F' or 'S'
    std::uint32_t checkValue;  // checksum a sealed image must have
    std::uint32_t hexWords;    // sealbin memory size in 16-bit words (0: binary image, no size)
};

// In the order the firmware download searches them.
inline constexpr BoardCheck kBoardChecks[] = {
    {'2', kCheckModel2, 0x3F00u},
    {'E', kCheckModelE, 0x3E00u},
    {'F', kCheckModelF, 0x7C00u},
    {'S', kCheckModelS, 0u},
};

// 16-bit exclusive-or of the little-endian 16-bit words of data[0 .. bytes/2*2).
constexpr std::uint16_t hexImageChecksum(const unsigned char* data, std::size_t bytes) {
    std::uint16_t x = 0;
    for (std::size_t i = 0; i + 1 < bytes; i += 2) x ^= static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8));
    return x;
}

// 32-bit sum (modulo 2^32) of the whole little-endian 32-bit words of data[0 .. bytes).
constexpr std::uint32_t binaryImageChecksum(const unsigned char* data, std::size_t bytes) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 3 < bytes; i += 4)
        sum += static_cast<std::uint32_t>(data[i]) | (static_cast<std::uint32_t>(data[i + 1]) << 8) |
               (static_cast<std::uint32_t>(data[i + 2]) << 16) | (static_cast<std::uint32_t>(data[i + 3]) << 24);
    return sum;
}

// Model letter whose check value equals the checksum; kUnknownModel when none does.
constexpr char modelForCheckValue(std::uint32_t checksum) {
    for (const BoardCheck& b : kBoardChecks)
        if (b.checkValue == checksum) return b.model;
    return kUnknownModel;
}

// Check value of a model letter (upper or lower case); 0 for an unknown model.
constexpr std::uint32_t checkValueOf(char model) {
    if (model >= 'a' && model <= 'z') model = static_cast<char>(model - 'a' + 'A');
    for (const BoardCheck& b : kBoardChecks)
        if (b.model == model) return b.checkValue;
    return 0;
}

// Size in bytes a sealed Intel-hex image for the model must have; 0 for binary or unknown models.
constexpr std::uint32_t hexImageBytesOf(char model) {
    if (model >= 'a' && model <= 'z') model = static_cast<char>(model - 'a' + 'A');
    for (const BoardCheck& b : kBoardChecks)
        if (b.model == model) return b.hexWords * 2;
    return 0;
}

}  // namespace vorn::check
