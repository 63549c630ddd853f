/*
 * Implements the sealbin command. A .bin file is padded and extended in place until its 32-bit
 * word sum equals a given check value. Any other input is read as Intel-hex, loaded into a
 * 0xFF-filled buffer, stamped in its last word and written to a second file as plain data records.
 * runSealbin parses the arguments and picks the mode, binaryMode and hexMode do the file work, and
 * the exported functions do the arithmetic. Every failure appends one line to the console text and
 * gives exit status 1.
 */
#include "seal_image.h"

#include "platform/atomic_file.h"
#include "whole_file.h"
#include "check_values.h"

#include <charconv>
#include <unistd.h>

namespace vorn::sealbin {

namespace {

int digitValue(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // '0' to '9' give 0 to 9; anything above '9' gives its low four bits plus 9, so 'A' and 'a'
    // both give 10 and 'F' and 'f' give 15.
    return u <= '9' ? u - 48 : (u & 15) + 9;
}

// The caller must ensure two characters at `at`; e.g. "3E" gives 3*16+14 = 62, and the mask keeps
// the result in 0..255.
int pairValue(std::string_view s, std::size_t at) { return (digitValue(s[at]) * 16 + digitValue(s[at + 1])) & 0xFF; }

// A hexadecimal number of the command line (an optional "0x" prefix is allowed).
bool parseHex(std::string_view text, std::uint64_t max, std::uint32_t& value) {
    // The prefix is only removed when digits follow, so "0x" alone reaches from_chars and stops at
    // the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty()) return false;
    std::uint64_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    // The whole text must be hex digits, so a sign or "AB-CD" stops early. Reading into 64 bits
    // lets 0xFFFFFFFF pass while the max test refuses larger values.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v > max) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

std::string programName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    // A backslash is only looked for when there is no slash, e.g. c:\tools\sealbin gives sealbin.
    if (slash == std::string::npos) slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isBinaryName(const std::string& name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string_view ext = std::string_view(name).substr(dot);
    // Only the exact extensions .bin and .BIN select binary mode; .Bin or no extension means
    // Intel-hex.
    return ext == ".bin" || ext == ".BIN";
}

int writeOutput(const std::string& path, const std::string& contents, std::string& console) {
    const AtomicWriteResult written = writeFileAtomically(path, contents);
    if (written.ok) return 0;
    // A path in a missing folder fails at creation and reports "Error open"; later failures report
    // "Error write".
    console += (written.createFailed ? "Error open " : "Error write ") + path + "\n";
    return 1;
}

int binaryMode(const std::string& path, std::uint32_t checkValue, std::string& console) {
    std::string image, error;
    // The file must also be writable because the sealed image replaces it; either failure gives
    // the same message.
    if (!buildtools::readWholeFile(path, image, error) || ::access(path.c_str(), W_OK) != 0) {
        console += "Error open " + path + "\n";
        return 1;
    }
    // An image that already meets the check value is left on disk untouched and counts as success.
    if (!sealBinaryImage(image, checkValue)) return 0;
    return writeOutput(path, image, console);
}

int hexMode(const std::string& in, const std::string& out, std::uint32_t words, std::uint32_t checkValue,
            std::string& console) {
    std::string text, error;
    if (!buildtools::readWholeFile(in, text, error)) {
        console += "Error open " + in + "\n";
        return 1;
    }
    // Addresses that no record sets stay 0xFF, so holes between records come out as 0xFF.
    std::vector<unsigned char> memory(kHexBufferSize, 0xFF);
    if (!loadHexRecords(text, memory, error)) {
        console += "Error " + error + " in " + in + "\n";
        return 1;
    }
    // words is already 1..kMaxMemoryWords here, as stampHexMemory needs.
    stampHexMemory(memory, words, checkValue);
    return writeOutput(out, sealedHexText(memory, words), console);
}

}  // namespace

bool sealBinaryImage(std::string& image, std::uint32_t checkValue) {
    bool changed = false;
    // Only whole words count in the board's sum: pad a partial last word with zeros first.
    while (image.size() % 4 != 0) {
        image.push_back('\0');
        changed = true;
    }
    std::uint32_t sum = check::binaryImageChecksum(reinterpret_cast<const unsigned char*>(image.data()), image.size());
    // Each pass appends checkValue - sum, so the first appended word makes the sum equal and every
    // later one is zero. For example, 4096 bytes with a wrong sum get one correction word and 1023
    // zero words, ending at 8192.
    while (image.size() % 4096 != 0 || sum != checkValue) {
        std::uint32_t word = checkValue - sum;
        for (int i = 0; i < 4; ++i) image.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
        sum += word;
        changed = true;
    }
    // False only when the image already had a length that is a multiple of 4096 and the right sum.
    return changed;
}

bool loadHexRecords(std::string_view text, std::vector<unsigned char>& memory, std::string& error) {
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Empty lines and lines not starting with ':' are skipped silently.
        if (line.empty() || line[0] != ':') continue;
        // The '\r' of a CRLF line end is dropped before the length checks.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto tooShort = [&] {
            error = "record longer than its line, line " + std::to_string(lineNumber);
            return false;
        };
        // Nine characters hold ':' and the count, address and type pairs read next.
        if (line.size() < 9) return tooShort();
        int count = pairValue(line, 1);
        unsigned address = static_cast<unsigned>(pairValue(line, 3) * 256 + pairValue(line, 5));
        int type = pairValue(line, 7);
        // Non-data types and empty records are skipped before their data length is checked.
        if (type != 0 || count == 0) continue;
        // Only the data digits have to fit; the record's own checksum is neither required nor
        // verified.
        if (line.size() < 9 + 2 * static_cast<std::size_t>(count)) return tooShort();
        // The address is at most 0xFFFF and count at most 255, so the highest index is 0x100FD,
        // inside the 131072-byte buffer that memory must have.
        for (int i = 0; i < count; ++i)
            memory[address + static_cast<unsigned>(i)] =
                static_cast<unsigned char>(pairValue(line, 9 + 2 * static_cast<std::size_t>(i)));
    }
    return true;
}

void stampHexMemory(std::vector<unsigned char>& memory, std::uint32_t memoryWords, std::uint32_t checkValue) {
    std::size_t bytes = 2 * static_cast<std::size_t>(memoryWords);
    // memoryWords must be at least 1, or bytes - 2 wraps; the exclusive-or covers every word
    // before the last.
    std::uint16_t x = check::hexImageChecksum(memory.data(), bytes - 2);
    // The exclusive-or of all words then equals x ^ stamp, which is checkValue; only its low 16
    // bits count.
    std::uint16_t stamp = static_cast<std::uint16_t>(x ^ (checkValue & 0xFFFF));
    // Low byte first, matching the little-endian words hexImageChecksum reads; for 3E00 words the
    // stamp lands at bytes 0x7BFE and 0x7BFF.
    memory[bytes - 2] = static_cast<unsigned char>(stamp & 0xFF);
    memory[bytes - 1] = static_cast<unsigned char>(stamp >> 8);
}

std::string sealedHexText(const std::vector<unsigned char>& memory, std::uint32_t memoryWords) {
    static constexpr char digits[] = "0123456789abcdef";
    std::size_t bytes = 2 * static_cast<std::size_t>(memoryWords);
    std::string out;
    // Two digits per byte, plus 10 characters per 32-byte record for ':', eight header digits and
    // '\n', with slack for a partial record.
    out.reserve(bytes * 2 + bytes / 32 * 10 + 16);
    auto put = [&](unsigned v) {
        out.push_back(digits[(v >> 4) & 15]);
        out.push_back(digits[v & 15]);
    };
    // The 16-bit address field stops output at 0x10000 bytes, which is exactly 0x8000 words, the
    // largest size runSealbin allows.
    for (std::size_t i = 0; i < bytes && i < 0x10000; i += 32) {
        // For example, 0x11 words are 34 bytes: one full record and one of 2 bytes.
        std::size_t count = bytes - i < 32 ? bytes - i : 32;
        out.push_back(':');
        put(static_cast<unsigned>(count));
        put(static_cast<unsigned>(i >> 8));
        put(static_cast<unsigned>(i & 0xFF));
        // "00" is the data record type; no checksum pair follows.
        out += "00";
        for (std::size_t k = 0; k < count; ++k) put(memory[i + k]);
        out.push_back('\n');
    }
    return out;
}

int runSealbin(const std::vector<std::string>& argv, std::string& console) {
    std::string name = programName(argv.empty() ? std::string("sealbin") : argv[0]);
    std::size_t args = argv.empty() ? 0 : argv.size() - 1;
    std::uint32_t check = 0, words = 0;
    // The mode is picked from the first argument's extension before the argument count is checked,
    // so "sealbin fw.bin" gets the binary usage line.
    if (args >= 1 && isBinaryName(argv[1])) {
        if (args != 2 || !parseHex(argv[2], 0xFFFFFFFFu, check)) {
            console += name + " <file.bin> <crc hex>\r\n";
            return 1;
        }
        return binaryMode(argv[1], check, console);
    }
    // The memory size must be 1 to 0x8000 words; zero is refused because stamping needs at least
    // one word.
    if (args != 4 || !parseHex(argv[3], kMaxMemoryWords, words) || words == 0 ||
        !parseHex(argv[4], 0xFFFFFFFFu, check)) {
        console += name + " <file in> <file out> <memsize hex words> <crc hex>\r\n";
        return 1;
    }
    return hexMode(argv[1], argv[2], words, check, console);
}

}  // namespace vorn::sealbin
