/*
 * Emulates the boot monitor as a state machine driven by bytes. monitorReceive hands each byte to
 * the current phase (auto-baud, command line, XMODEM transfer or hung) and collects the reply
 * text, while monitorTick drives the XMODEM timers. A command is a letter, a hexadecimal address
 * and an optional value, and acts on the ProcessorBus. startMonitor must run first, and attach
 * re-points the bus at every call. A processor reset stops the input so the board can choose what
 * starts.
 */
#include "rom_monitor.h"

#include <charconv>
#include <cstdio>

namespace vorn::boardsim {

namespace {

constexpr char kPrompt[] = "\n\r>";
constexpr std::size_t kMaxCommand = 64;

bool parseHex(std::string_view text, std::uint32_t& value) {
    // Eight digits at most keep the value within 32 bits. The whole text must parse, so "0x10" is
    // refused: parsing stops at the "x".
    if (text.empty() || text.size() > 8) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && p == text.data() + text.size();
}

std::string hexAnswer(std::uint32_t value, unsigned size) {
    // The longest answer, "\n\r0x" plus eight digits, needs 12 characters and the terminator.
    char text[16];
    if (size == 4) std::snprintf(text, sizeof text, "\n\r0x%08X", value);
    else if (size == 2)
        std::snprintf(text, sizeof text, "\n\r0x%04X", value);
    else
        std::snprintf(text, sizeof text, "\n\r0x%02X", value);
    return text;
}

void storeReceived(RomMonitor& m, std::uint32_t address, std::string_view data) {
    for (std::size_t i = 0; i < data.size(); ++i)
        busWrite(m.bus, address + static_cast<std::uint32_t>(i), 1, static_cast<std::uint8_t>(data[i]));
}

std::string finishTransfer(RomMonitor& m) {
    // Adds up the blocks of finished transfers, so the next "S" can place nakBlock, which counts
    // from monitor start.
    m.blocksBefore += m.receiver.blocksSeen;
    m.phase = RomMonitor::Phase::Command;
    return kPrompt;
}

// "G": the uploaded code runs; what it writes to the debug unit goes out before the prompt.
std::string runCode(RomMonitor& m, std::uint32_t entry) {
    if (!m.core) {
        m.core = ArmCore::create(m.lastError);
        if (!m.core) {
            m.phase = RomMonitor::Phase::Hung;
            return {};
        }
    }
    ++m.runs;
    m.bus.transmitted.clear();
    // runs is raised first, so a noAckRun of 1 mutes the very first "G".
    m.bus.transmitMuted = m.runs == m.options.noAckRun;
    ArmRun run = m.core->run(m.bus, entry, m.options.budget);
    m.bus.transmitMuted = false;
    std::string out = std::move(m.bus.transmitted);
    // The clear makes transmitted surely empty, since a moved-from string is only valid, not
    // necessarily empty.
    m.bus.transmitted.clear();
    switch (run.end) {
    case ArmRun::End::Returned:
        break;
    case ArmRun::End::Reset:
        m.resetRequested = true;
        // A reset gets no prompt; monitorReceive then stops taking bytes.
        return out;
    case ArmRun::End::Fault:
    case ArmRun::End::BudgetSpent:
        m.lastError = run.end == ArmRun::End::Fault ? run.detail : "instruction budget spent";
        m.phase = RomMonitor::Phase::Hung;
        return out;
    }
    out += kPrompt;
    // The N-th run's prompt still goes out; only after it does the line stay silent.
    if (m.runs == m.options.silentAfterRuns) m.phase = RomMonitor::Phase::Hung;
    return out;
}

std::string runCommand(RomMonitor& m, std::string_view text, std::int64_t nowMs) {
    if (text.empty()) return kPrompt;
    char letter = text[0];
    std::string_view rest = text.substr(1);
    std::size_t comma = rest.find(',');
    std::uint32_t address = 0, value = 0;
    // Example: "W200000,12345678" gives letter W, address 0x200000 and value 0x12345678. A bad
    // address gets just the prompt, with nothing done.
    if (!parseHex(rest.substr(0, comma), address)) return kPrompt;
    std::string_view second = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    bool hasValue = parseHex(second, value);
    switch (letter) {
    case 'W':
    case 'H':
    case 'O': {
        if (!hasValue) return kPrompt;
        unsigned size = letter == 'W' ? 4 : letter == 'H' ? 2 : 1;
        busWrite(m.bus, address, size, value);
        if (m.bus.resetRequested) {
            m.resetRequested = true;
            return {};
        }
        std::string out = std::move(m.bus.transmitted);
        m.bus.transmitted.clear();
        // A byte stored to the debug transmit register goes out before the prompt: "OFFFFF21C,41#"
        // sends "A".
        return out + kPrompt;
    }
    case 'w':
    case 'h':
    case 'o': {
        unsigned size = letter == 'w' ? 4 : letter == 'h' ? 2 : 1;
        // The value after the comma is parsed but unused; the letter alone sets the size.
        return hexAnswer(busRead(m.bus, address, size), size) + kPrompt;
    }
    case 'S':
        m.phase = RomMonitor::Phase::Receiving;
        m.receiver.invite = !m.options.noInvite;
        // Example: nakBlock 5 with 3 earlier blocks refuses block 2 of this transfer. When
        // nakBlock is at or below blocksBefore, which includes -1, refuseBlock is -1.
        m.receiver.refuseBlock = m.options.nakBlock > m.blocksBefore ? m.options.nakBlock - m.blocksBefore : -1;
        m.receiver.blocksSeen = 0;
        return xmodemStart(m.receiver, address, nowMs);
    case 'G':
        return runCode(m, address);
    default:
        return kPrompt;
    }
}

}  // namespace

void startMonitor(RomMonitor& m, FlashMemory& flash, const MonitorOptions& options) {
    m.options = options;
    m.bus = ProcessorBus{};
    resetFlashController(m.controller, options.lockBits, options.flashBusyReads);
    // A flash shorter than kFlashSize is padded with 0xFF, and its existing bytes stay.
    if (flash.bytes.size() < kFlashSize) flash.bytes.resize(kFlashSize, 0xFF);
    m.bus.flash = &flash;
    m.bus.controller = &m.controller;
    m.receiver = XmodemReceiver{};
    m.runs = 0;
    m.blocksBefore = 0;
    restartMonitor(m);
}

void restartMonitor(RomMonitor& m) {
    m.phase = RomMonitor::Phase::AutoBaud;
    m.syncBytes = 0;
    m.command.clear();
    m.resetRequested = false;
    m.bus.resetRequested = false;
    m.bus.transmitted.clear();
    m.receiver.state = XmodemReceiver::State::Done;
}

// The bus points into the monitor and at the board's flash; both may have moved since the last call.
static void attach(RomMonitor& m, FlashMemory& flash) {
    m.bus.flash = &flash;
    m.bus.controller = &m.controller;
}

std::string monitorReceive(RomMonitor& m, FlashMemory& flash, std::string_view bytes, std::int64_t nowMs,
                           std::size_t& consumed) {
    attach(m, flash);
    auto store = [&m](std::uint32_t address, std::string_view data) { storeReceived(m, address, data); };
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size() && !m.resetRequested) {
        switch (m.phase) {
        case RomMonitor::Phase::Hung:
            // A hung processor takes every byte and answers nothing.
            i = bytes.size();
            break;
        case RomMonitor::Phase::AutoBaud: {
            auto c = static_cast<unsigned char>(bytes[i++]);
            if (c == 0x80) ++m.syncBytes;
            else if (c == '#' && m.syncBytes >= 2) {
                m.phase = RomMonitor::Phase::Command;
                out += kPrompt;
            } else {
                m.syncBytes = 0;
            }
            break;
        }
        case RomMonitor::Phase::Receiving: {
            std::size_t used = 0;
            out += xmodemReceive(m.receiver, bytes.substr(i), nowMs, used, store);
            // The receiver may take only part of the bytes; the rest go round the loop again in
            // whatever phase follows, such as command bytes after a finished transfer.
            i += used;
            if (!xmodemRunning(m.receiver)) out += finishTransfer(m);
            break;
        }
        case RomMonitor::Phase::Command: {
            char c = bytes[i++];
            if (m.options.echo) out += c;
            if (c == '#') {
                std::string text;
                // The swap hands over the command text and leaves the buffer empty for the next
                // command.
                text.swap(m.command);
                out += runCommand(m, text, nowMs);
            } else if (c == '\n' || c == '\r') {
                m.command.clear();
            } else if (m.command.size() < kMaxCommand) {
                m.command += c;
            }
            break;
        }
        }
    }
    consumed = i;
    return out;
}

std::string monitorTick(RomMonitor& m, FlashMemory& flash, std::int64_t nowMs) {
    attach(m, flash);
    if (m.phase != RomMonitor::Phase::Receiving) return {};
    std::string out = xmodemTick(m.receiver, nowMs);
    if (!xmodemRunning(m.receiver)) out += finishTransfer(m);
    return out;
}

std::int64_t monitorNextWakeMs(const RomMonitor& m) {
    return m.phase == RomMonitor::Phase::Receiving ? xmodemNextWakeMs(m.receiver) : -1;
}

// Mask 4 selects NVM bit 2.
bool monitorBootsFromFlash(const RomMonitor& m) { return (m.controller.nvmBits & 4u) != 0; }

}  // namespace vorn::boardsim
