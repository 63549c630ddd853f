/*
 * Works out a firmware file's title and extension, turns Intel-hex data records into a 64 KiB
 * HexImage, works out image checksums through vorn::check, and writes Intel-hex text. readHexImage
 * fills a HexImage the caller supplies. Its byteCount then bounds how much of the buffer
 * hexImageChecksumOf covers. writeIntelHex makes text that readHexImage reads back, so tests can
 * build their images with it.
 */
#include "transfer/firmware_image.h"

#include <algorithm>

#include "check_values.h"

std::string_view imageFileTitle(std::string_view path) {
    // Both separators are searched, so Windows and POSIX paths both work. A path ending in a
    // separator gives an empty title.
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string imageExtension(std::string_view path) {
    std::string_view title = imageFileTitle(path);
    // The dot is searched in the title only, so "a.b/c" has no extension and gives "".
    std::size_t dot = title.rfind('.');
    if (dot == std::string_view::npos) return {};
    // The extension is at most 200 characters. A trailing dot gives "". Only ASCII capitals are
    // lowered, so "fw.HEX" gives "hex".
    std::string ext(title.substr(dot + 1, 200));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

namespace {

// The boot loader's lenient digit rule: '0'..'9' count their value, anything else (code & 15) + 9,
// so 'A'..'F' and 'a'..'f' both give 10..15.
int hexDigit(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // Examples: '7' (55) gives 7, and 'B' (66) and 'b' (98) both give 2 + 9 = 11.
    return u < 58 ? u - 48 : (u & 15) + 9;
}

}  // namespace

void readHexImage(std::istream& in, HexImage& image) {
    std::string line;
    while (std::getline(in, line)) {
        // Any line not starting with ':' is skipped, including blank and comment lines.
        if (line.empty() || line[0] != ':') continue;
        // Pairs available after the colon (a trailing CR is not a digit).
        std::size_t len = line.size();
        while (len > 1 && (line[len - 1] == '\r' || line[len - 1] == '\n')) --len;
        // Only complete digit pairs after the colon count, once trailing CR/LF is trimmed.
        // ":00000001FF" has 10 digits, so 5 pairs. An odd last digit is dropped.
        std::size_t pairs = (len - 1) / 2;
        // A record needs at least the count, the two address bytes and the type before any data.
        if (pairs < 4) continue;
        auto pair = [&](std::size_t i) { return (hexDigit(line[1 + 2 * i]) << 4) + hexDigit(line[2 + 2 * i]); };
        int count = pair(0) & 0xFF;
        unsigned address = static_cast<unsigned>(((pair(1) & 0xFF) << 8) | (pair(2) & 0xFF));
        int type = pair(3) & 0xFF;
        // Only type 0 records with data are stored. End records (type 1) and extended-address
        // records (type 4) are skipped.
        if (type != 0 || count == 0) continue;
        // A record shorter than its count stores what it has. ":10002000AABB" has 6 pairs, so
        // min(16, 2) = 2 bytes.
        std::size_t have = std::min<std::size_t>(static_cast<std::size_t>(count), pairs - 4);
        for (std::size_t i = 0; i < have; ++i) {
            image.buffer[address & 0xFFFF] = static_cast<unsigned char>(pair(4 + i));
            // The address wraps from 0xFFFF to 0. Every store counts, so rewritten bytes make
            // byteCount larger than the bytes actually filled.
            address = (address + 1) & 0xFFFF;
            ++image.byteCount;
        }
    }
}

std::uint16_t hexImageChecksumOf(const HexImage& image) {
    // A negative byteCount is clamped to 0 and a large one to the buffer. 76,504 counted bytes
    // give 65536.
    std::size_t bytes =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(0L, image.byteCount)), image.buffer.size());
    return vorn::check::hexImageChecksum(image.buffer.data(), bytes);
}

std::uint32_t binaryImageChecksumOf(const std::vector<unsigned char>& bytes) {
    return vorn::check::binaryImageChecksum(bytes.data(), bytes.size());
}

// The size is rounded down to whole 4-byte words, so 1001 gives 1000 and 3 gives 0.
std::size_t binaryImageWordBytes(const std::vector<unsigned char>& bytes) { return bytes.size() / 4 * 4; }

std::string writeIntelHex(const std::vector<unsigned char>& bytes, int recordSize) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    auto putByte = [&](unsigned v, unsigned& sum) {
        out += digits[(v >> 4) & 15];
        out += digits[v & 15];
        sum += v;
    };
    // recordSize must be positive for this loop to advance. The address field holds only the low
    // 16 bits of the offset.
    for (std::size_t at = 0; at < bytes.size(); at += static_cast<std::size_t>(recordSize)) {
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(recordSize), bytes.size() - at);
        unsigned sum = 0;
        out += ':';
        putByte(static_cast<unsigned>(n), sum);
        putByte(static_cast<unsigned>((at >> 8) & 0xFF), sum);
        putByte(static_cast<unsigned>(at & 0xFF), sum);
        putByte(0, sum);
        for (std::size_t i = 0; i < n; ++i) putByte(bytes[at + i], sum);
        unsigned ignored = 0;
        // The record checksum is the two's complement of the low byte of the sum of count,
        // address, type and data. A sum of 0x1A3 gives 0x100 - 0xA3 = 0x5D. It goes into a
        // separate accumulator so it doesn't add to itself.
        putByte((0x100 - (sum & 0xFF)) & 0xFF, ignored);
        out += "\r\n";
    }
    // The end record is always written once, even when there are no bytes.
    out += ":00000001FF\r\n";
    return out;
}
