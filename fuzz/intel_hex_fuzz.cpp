// Intel-hex: the download's reader on any text, and both writers (chipmake's flash image with its
// extended address records, and the one the transfers' tests use) in a round trip: every byte
// written reads back at its address, every record's checksum is right, the file ends once.
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "intel_hex.h"
#include "transfer/firmware_image.h"

using namespace vorn::fuzz;

namespace {

// Returns the value of one hex digit in either case, and -1 for any other character, which the
// caller turns into a failed check.
int hexNibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A strict reader: every line a well-formed record with a right checksum; returns the bytes by
// absolute address.
std::map<std::uint32_t, unsigned char> strictRead(const std::string& text) {
    std::map<std::uint32_t, unsigned char> memory;
    std::uint32_t base = 0;
    bool ended = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Drops a trailing carriage return so CRLF files meet the same checks.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Any line after the end-of-file record fails, so the file must end exactly once.
        FUZZ_CHECK(!ended);
        // Eleven characters is the shortest record: the colon plus count, two offset bytes, type
        // and checksum as ten hex digits. An odd length leaves whole byte pairs after the colon.
        FUZZ_CHECK(line.size() >= 11 && line[0] == ':' && line.size() % 2 == 1);
        std::vector<unsigned> b;
        for (std::size_t i = 1; i < line.size(); i += 2) {
            int hi = hexNibble(line[i]), lo = hexNibble(line[i + 1]);
            FUZZ_CHECK(hi >= 0 && lo >= 0);
            b.push_back(static_cast<unsigned>(hi * 16 + lo));
        }
        unsigned sum = 0;
        for (unsigned v : b) sum += v;
        // All record bytes, checksum included, must sum to 0 mod 256; for count 01, offset 0000,
        // type 00 and data 41 the sum is 0x42, so the checksum is 0xBE.
        FUZZ_CHECK((sum & 0xFF) == 0);
        const unsigned count = b[0], offset = (b[1] << 8) | b[2], type = b[3];
        // Count, two offset bytes, type and checksum add five bytes to the data.
        FUZZ_CHECK(b.size() == count + 5);
        switch (type) {
        case 0:
            FUZZ_CHECK(count > 0 && offset + count <= 0x10000);  // never across 64 KiB
            for (unsigned i = 0; i < count; ++i) {
                const std::uint32_t address = base + offset + i;
                // An address written twice fails, so neither writer may emit overlapping records.
                FUZZ_CHECK(memory.count(address) == 0);
                memory[address] = static_cast<unsigned char>(b[4 + i]);
            }
            break;
        case 1:
            FUZZ_CHECK(count == 0);
            ended = true;
            break;
        case 2:
            FUZZ_CHECK(count == 2);
            // A segment address is the value times 16; for example 0x1000 gives base 0x10000.
            base = ((b[4] << 8) | b[5]) << 4;
            break;
        case 4:
            FUZZ_CHECK(count == 2);
            // A linear address gives the upper 16 bits; for example 0x0012 gives base 0x120000.
            base = ((b[4] << 8) | b[5]) << 16;
            break;
        default:
            FUZZ_CHECK(false);
        }
    }
    FUZZ_CHECK(ended);
    return memory;
}

void chipmakeRoundTrip(FuzzInput& in) {
    // A start address anywhere below 16 MiB, so the extended records come into play with small inputs.
    const std::uint32_t start = in.range(0, 0xFFFFFF);
    // The first piece is at most 300 bytes and the second takes the rest, so the input picks where
    // the two append calls split the data.
    const std::string first = in.text(300);
    const std::string second = in.rest();
    vorn::chipmake::HexWriter writer;
    writer.address = start;
    vorn::chipmake::appendHexData(writer, first);
    vorn::chipmake::appendHexData(writer, second);
    vorn::chipmake::finishHex(writer);
    const auto memory = strictRead(writer.out);
    const std::string all = first + second;
    // The matching count together with the lookup per byte means every byte is at start + i and
    // nothing extra was written.
    FUZZ_CHECK(memory.size() == all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto it = memory.find(start + static_cast<std::uint32_t>(i));
        FUZZ_CHECK(it != memory.end() && it->second == static_cast<unsigned char>(all[i]));
    }
    // At start 0, the writer's output must equal intelHexImage of the same two pieces byte for
    // byte.
    if (start == 0) FUZZ_CHECK(writer.out == vorn::chipmake::intelHexImage(first, second));
}

void transferRoundTrip(FuzzInput& in) {
    const int recordSize = static_cast<int>(in.range(1, 255));
    const std::string rest = in.rest();
    // The data is capped at 64 KiB.
    const std::vector<unsigned char> bytes(rest.begin(), rest.begin() + std::min<std::size_t>(rest.size(), 65536));
    const std::string text = writeIntelHex(bytes, recordSize);
    const auto memory = strictRead(text);
    FUZZ_CHECK(memory.size() == bytes.size());
    HexImage image;
    std::istringstream stream(text);
    readHexImage(stream, image);
    FUZZ_CHECK(image.byteCount == static_cast<long>(bytes.size()));
    FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), image.buffer.begin()));
    // Buffer bytes past the written data must read as 0xFF.
    for (std::size_t i = bytes.size(); i < image.buffer.size(); ++i) FUZZ_CHECK(image.buffer[i] == 0xFF);
}

void readAnyText(FuzzInput& in) {
    HexImage image;
    std::istringstream stream(in.rest());
    readHexImage(stream, image);
    // Whatever the text, the buffer keeps its fixed size and the count is never negative; the
    // checksum is computed only to run it.
    FUZZ_CHECK(image.buffer.size() == HexImage::kBufferSize);
    FUZZ_CHECK(image.byteCount >= 0);
    hexImageChecksumOf(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    // The first byte picks the case: 0 for the reader on raw text, 1 for chipmake, 2 for the
    // transfer writer. For example, byte 7 gives 7 % 3 = 1. Empty input reads byte 0, so the
    // reader runs on empty text.
    switch (in.byte() % 3) {
    case 0:
        readAnyText(in);
        break;
    case 1:
        chipmakeRoundTrip(in);
        break;
    default:
        transferRoundTrip(in);
        break;
    }
    return 0;
}
