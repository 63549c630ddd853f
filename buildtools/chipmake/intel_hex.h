// Intel-hex writer for the flash image: ".text" at address 0 followed by the initial values of
// ".data". Each part is cut into data records of up to 16 bytes; a record never crosses a
// 64 KiB boundary, images above 64 KiB get extended segment address records (type 02; type 04
// above 1 MiB) before
// the data they address, and the file ends with the end-of-file record ":00000001FF".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::chipmake {

struct HexWriter {
    std::string out;
    std::uint32_t address = 0;      // running load address
    std::uint32_t segmentBase = 0;  // base of the last extended address record
};

// Appends the bytes as data records at the running address, which grows by their count.
void appendHexData(HexWriter& writer, std::string_view bytes);
// Appends the end-of-file record.
void finishHex(HexWriter& writer);

// The whole hex file of a flash image.
std::string intelHexImage(std::string_view text, std::string_view data);

}  // namespace vorn::chipmake
