/*
 * Writes Intel-hex text. appendHexData cuts bytes into data records at the running address kept in
 * HexWriter, and puts an address record before the first record of each new 64 KiB window.
 * finishHex closes the file. The address and the last window base live in the writer, so one image
 * can be appended in several calls with the same output as a single call. intelHexImage writes
 * .data straight after .text.
 */
#include "intel_hex.h"

namespace vorn::chipmake {

namespace {

// Hex digits are upper case, as in the expected records of the tests.
constexpr char kDigits[] = "0123456789ABCDEF";

void appendByte(std::string& out, unsigned value) {
    out.push_back(kDigits[(value >> 4) & 15]);
    out.push_back(kDigits[value & 15]);
}

// Builds a record from the count, the big-endian 16-bit offset, the type, the data and a checksum.
// The checksum is the two's complement of the byte sum, so all bytes of a record add up to zero
// modulo 256.
void appendRecord(std::string& out, unsigned type, std::uint32_t offset, const unsigned char* data, std::size_t count) {
    unsigned sum = static_cast<unsigned>(count) + ((offset >> 8) & 0xFF) + (offset & 0xFF) + type;
    out.push_back(':');
    appendByte(out, static_cast<unsigned>(count));
    appendByte(out, (offset >> 8) & 0xFF);
    appendByte(out, offset & 0xFF);
    appendByte(out, type);
    for (std::size_t i = 0; i < count; ++i) {
        appendByte(out, data[i]);
        sum += data[i];
    }
    // Example ":0100000001FE": sum 1+0+0+0+1 = 2, and 0x100-2 gives FE; the end-of-file record's
    // sum of 1 gives FF.
    appendByte(out, (0x100 - (sum & 0xFF)) & 0xFF);
    out.push_back('\n');
}

}  // namespace

void appendHexData(HexWriter& writer, std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    // Reserves two digits per byte plus 12 characters for each full record (colon, 8 digits of
    // header, 2 of checksum, newline), with slack for a partial record and address records.
    writer.out.reserve(writer.out.size() + left * 2 + left / 16 * 12 + 64);
    while (left > 0) {
        // segmentBase starts at 0, so an image below 64 KiB never gets an address record.
        std::uint32_t base = writer.address & 0xFFFF0000u;
        if (base != writer.segmentBase) {
            // Extended segment address (the base shifted right by four) up to 1 MiB,
            // extended linear address (the base's upper 16 bits) above.
            bool linear = base >= 0x100000u;
            // Base 0x10000 gives segment 0x1000 (":020000021000EC"); base 0x100000 gives linear
            // 0x0010.
            std::uint32_t segment = linear ? base >> 16 : base >> 4;
            unsigned char payload[2] = {static_cast<unsigned char>(segment >> 8), static_cast<unsigned char>(segment)};
            appendRecord(writer.out, linear ? 4 : 2, 0, payload, 2);
            writer.segmentBase = base;
        }
        std::uint32_t offset = writer.address & 0xFFFF;
        std::size_t count = left < 16 ? left : 16;
        // Clips at the window end: offset 0xFFF8 with 16 bytes left writes 8 now, and the next
        // pass emits the address record first.
        if (offset + count > 0x10000) count = 0x10000 - offset;
        appendRecord(writer.out, 0, offset, data, count);
        data += count;
        left -= count;
        writer.address += static_cast<std::uint32_t>(count);
    }
}

void finishHex(HexWriter& writer) { writer.out += ":00000001FF\n"; }

// The address runs on from .text, so the first data byte sits at the text length.
std::string intelHexImage(std::string_view text, std::string_view data) {
    HexWriter writer;
    appendHexData(writer, text);
    appendHexData(writer, data);
    finishHex(writer);
    return std::move(writer.out);
}

}  // namespace vorn::chipmake
