/*
 * Drives the ROM boot monitor over a TransferLink by sending a command, dropping its echo and
 * reading up to the '>' prompt. Each wait first tries a read without waiting and then spends a
 * budget of reads that time out after unitMs each. xmodemSend wraps data into 133-byte XMODEM-CRC
 * frames and uses hunt to find the 'C' and ACK bytes among line ends and repeated 'C's. flashReady
 * polls the flash status register through command and reads the answer with flashStatusReady. run
 * needs the started code's ACK before the next prompt.
 */
#include "transfer/samba_monitor.h"

#include <chrono>
#include <thread>
#include <vector>

#include "transfer/transfer_messages.h"
#include "platform/crc16_xmodem.h"

namespace {

// XMODEM control bytes: SOH starts a 128-byte block, EOT ends the transfer and ACK accepts a
// block.
constexpr int kSoh = 0x01;
constexpr int kEot = 0x04;
constexpr int kAck = 0x06;
constexpr std::size_t kBlockSize = 128;
constexpr int kIgnoreLimit = 256;  // line ends and stray bytes a wait lets pass

// The -1 for a non-hex character is what ends the status parse below.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Parses at most eight hex digits after the first "0x" and stops at the first non-hex character.
// For example, "0x00000001" gives 1 and counts as ready, "0xA" gives 10 with bit 0 clear and does
// not, and a bare "0x" has no digits and does not. Set bits other than bit 0 do not matter.
bool flashStatusReady(std::string_view answer) {
    const std::size_t at = answer.find("0x");
    if (at == std::string_view::npos) return false;
    std::uint32_t value = 0;
    int digits = 0;
    for (std::size_t i = at + 2; i < answer.size() && digits < 8; ++i, ++digits) {
        const int d = hexDigit(answer[i]);
        if (d < 0) break;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return digits > 0 && (value & 1u) != 0;
}

void SambaMonitor::sleep(int ms) const {
    if (sleepMs) sleepMs(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SambaMonitor::autoBaud() {
    if (verbose) termMessagef(out_, "%d: 0x80 0x80 #", link_.baud());
    // 0x80 does not fit a signed char, so the bytes are cast.
    const char sequence[3] = {static_cast<char>(0x80), static_cast<char>(0x80), '#'};
    for (char c : sequence) {
        link_.write(&c, 1);
        sleep(100);
    }
}

void SambaMonitor::drain() {
    // Each read waits up to unitMs, and any negative result ends the drain. A line that never goes
    // quiet stops after 4096 bytes.
    for (int i = 0; i < 4096; ++i)
        if (link_.readByte(unitMs) < 0) break;
}

bool SambaMonitor::send(std::string_view text) {
    // Any nonzero result from the link's write counts as success.
    if (link_.write(text.data(), text.size())) return true;
    printText(out_, texts_, "MerWrite");
    return false;
}

// The budget is shared by the whole answer and is not reset for each byte. With budget 10 and
// unitMs 100, about one second of silence in total makes the wait fail. A negative result other
// than -1 fails at once.
bool SambaMonitor::waitPrompt(std::string* answer, std::size_t capacity, int budget) {
    if (answer) answer->clear();
    for (;;) {
        int c = link_.readByte(0);
        while (c == -1 && budget > 0) {
            --budget;
            c = link_.readByte(unitMs);
        }
        if (c < 0) {
            printText(out_, texts_, "MnoDown");
            return false;
        }
        if (c == '>') return true;
        if (c == '\r' || c == '\n') continue;
        if (verbose) out_.termPutChar(static_cast<char>(c));
        // Past capacity - 1 characters, further characters are dropped, but reading goes on until
        // the prompt.
        if (answer && answer->size() + 1 < capacity) *answer += static_cast<char>(c);
    }
}

// Only the first byte gets the budget; after that, each echo byte gets a single unitMs read. With
// echo off, the first byte of the answer does not match and is pushed back, so the next wait still
// sees it.
void SambaMonitor::skipEcho(std::string_view text, int budget) {
    if (text.empty()) return;
    int c = link_.readByte(0);
    while (c == -1 && budget-- > 0) c = link_.readByte(unitMs);
    if (c < 0) return;
    for (std::size_t i = 0;; ++i) {
        if (c != static_cast<unsigned char>(text[i])) {
            link_.pushBack(static_cast<unsigned char>(c));
            return;
        }
        if (i + 1 == text.size()) return;
        c = link_.readByte(unitMs);
        if (c < 0) return;
    }
}

bool SambaMonitor::sendUnanswered(std::string_view text) {
    if (verbose) out_.termMessage(text);
    if (!send(text)) return false;
    skipEcho(text);
    return true;
}

bool SambaMonitor::command(std::string_view text, std::string* answer) {
    if (verbose) out_.termMessage(text);
    if (!send(text)) return false;
    skipEcho(text);
    return waitPrompt(answer);
}

// A time-out (-1) reads as 0xFF and -2 as 0xFE, and -2 also ends the hunt. A 0x00 byte costs a try
// but is never recorded, so if only zeros and the wanted byte's absence are seen, the result is
// -1. After 256 ignored bytes, ignored bytes cost tries like any other byte.
int SambaMonitor::hunt(int wanted, int tries, std::string_view ignore) {
    int first = -1;
    int ignored = 0;
    for (int i = 0; i < tries;) {
        const int c = link_.readByte(unitMs);
        if (c == wanted) return 0;
        if (c >= 0 && ignore.find(static_cast<char>(c)) != std::string_view::npos && ignored < kIgnoreLimit) {
            ++ignored;
            continue;
        }
        ++i;
        const int value = c & 0xFF;
        if (verbose) termMessagef(out_, "hunt %02x got %02x", wanted & 0xFF, value);
        if (first < 0 && value != 0) first = value;
        if (c == -2) break;
    }
    return first;
}

void SambaMonitor::unexpected(int value) {
    const int v = value & 0xFF;
    // Control characters would garble the message line; they show as '.'.
    const char shown = (v >= 0x20 && v < 0x7F) ? static_cast<char>(v) : '.';
    termMessagef(out_, "unexpected response 0x%02x/%c", v, shown);
}

bool SambaMonitor::xmodemSend(const unsigned char* data, std::size_t length, std::uint32_t address) {
    // The start command uses lowercase hex. The receiver then requests CRC mode with 'C', and hunt
    // allows 10 reads for it.
    const std::string start = strFormat("S%08x,#", static_cast<unsigned>(address));
    if (verbose) out_.termMessage(start);
    if (!send(start)) return false;
    skipEcho(start);
    int r = hunt('C', 10);
    if (r != 0) {
        unexpected(r);
        return false;
    }
    // Whole blocks from a padded copy: the last partial block never reads past the data.
    const std::size_t blocks = (length + kBlockSize - 1) / kBlockSize;
    std::vector<unsigned char> padded(blocks * kBlockSize, 0);
    std::copy(data, data + length, padded.begin());
    // Frame layout: SOH, block number, its complement to 255, 128 data bytes, then the CRC with
    // the high byte first.
    std::vector<char> frame(3 + kBlockSize + 2);
    for (std::size_t b = 0; b < blocks; ++b) {
        // Block numbers start at 1 and wrap modulo 256.
        const unsigned char number = static_cast<unsigned char>(b + 1);
        const unsigned char* block = padded.data() + b * kBlockSize;
        const std::uint16_t crc = crc16Xmodem(block, kBlockSize);
        frame[0] = static_cast<char>(kSoh);
        frame[1] = static_cast<char>(number);
        frame[2] = static_cast<char>(255 - number);
        std::copy(block, block + kBlockSize, frame.begin() + 3);
        frame[3 + kBlockSize] = static_cast<char>(crc >> 8);
        frame[4 + kBlockSize] = static_cast<char>(crc & 0xFF);
        if (!send(std::string_view(frame.data(), frame.size()))) return false;
        // Further "C"s of the receiver's cadence may still be under way.
        r = hunt(kAck, 3, "\r\nC");
        if (r != 0) {
            unexpected(r);
            return false;
        }
    }
    const char eot = static_cast<char>(kEot);
    if (!send(std::string_view(&eot, 1))) return false;
    r = hunt(kAck, 3, "\r\nC");
    if (r != 0) {
        unexpected(r);
        return false;
    }
    // After the ACK for EOT, the monitor prints its prompt, which ends the exchange.
    return waitPrompt();
}

bool SambaMonitor::flashReady() {
    for (int i = 0; i < 20; ++i) {
        std::string answer;
        // A failed command returns false at once, without the not-ready message.
        if (!command("wFFFFFF68,4#", &answer)) return false;
        if (flashStatusReady(answer)) return true;
    }
    printText(out_, texts_, "MsbNotReady");
    return false;
}

SambaMonitor::RunResult SambaMonitor::run(std::uint32_t address) {
    // Unlike the "S" command, the address here is in uppercase hex.
    const std::string go = strFormat("G%08X#", static_cast<unsigned>(address));
    if (verbose) out_.termMessage(go);
    if (!send(go)) return RunResult::Failed;
    skipEcho(go);
    // The code's 0x06 comes before the monitor's prompt; a prompt first means it never came.
    int budget = 10, ignored = 0;
    for (;;) {
        const int c = link_.readByte(unitMs);
        if (c == kAck) break;
        if (c == '>' || c == -2) return RunResult::NoAcknowledgement;
        if (c == -1) {
            if (--budget <= 0) return RunResult::NoAcknowledgement;
            continue;
        }
        if (++ignored > kIgnoreLimit) return RunResult::NoAcknowledgement;
    }
    return waitPrompt() ? RunResult::Acknowledged : RunResult::Failed;
}
