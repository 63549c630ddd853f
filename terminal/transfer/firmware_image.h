// Firmware image files as the boot-loader download reads them.
//
// The file's kind comes from the extension of its file name (lower case): "hex" an Intel-hex image,
// "bin" a raw binary image for the model S boot loader, "binb" a raw image for the ROM monitor,
// anything else a text script. readHexImage loads the data records of an Intel-hex file into a
// 64 KiB buffer filled with 0xFF (16-bit addresses that wrap, extended-address records ignored)
// and counts the bytes stored; hexImageChecksumOf then gives the checksum the boot-loader table is
// searched with. Binary images are read whole; their checksum is the 32-bit word sum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// The extension of the path's file name, lower case, at most 200 characters; "" without a dot.
// Dots in folder names do not count.
std::string imageExtension(std::string_view path);

// The file name part of a path (after the last '/' or '\').
std::string_view imageFileTitle(std::string_view path);

struct HexImage {
    static constexpr std::size_t kBufferSize = 65536;
    std::vector<unsigned char> buffer = std::vector<unsigned char>(kBufferSize, 0xFF);
    long byteCount = 0;  // data bytes stored (a byte written twice counts twice)
};

// Read the data records (type 0, count > 0) of an Intel-hex text. Lines of any length are read
// whole; a record shorter than its count stores the bytes it has. Record checksums are not checked.
void readHexImage(std::istream& in, HexImage& image);

// The 16-bit exclusive-or of the image's little-endian words from address 0, over byteCount/2
// words but never beyond the buffer.
std::uint16_t hexImageChecksumOf(const HexImage& image);

// The 32-bit sum of the whole little-endian words of a binary image.
std::uint32_t binaryImageChecksumOf(const std::vector<unsigned char>& bytes);
// The number of bytes in those whole words.
std::size_t binaryImageWordBytes(const std::vector<unsigned char>& bytes);

// Writing Intel-hex (tests and benchmarks make their images with it): data records of
// recordSize bytes from address 0, then the end record.
std::string writeIntelHex(const std::vector<unsigned char>& bytes, int recordSize = 16);
