// Test double of a model S board whose firmware hands over to the processor's ROM monitor: an
// in-memory link that answers at once (a read finds the answer or nothing, without waiting).
//
// Before "samba\n" it takes text lines (the firmware); then it plays the monitor in interactive
// mode: optional echo, the prompt ">", "W" and "w" word commands, an XMODEM-CRC receiver for "S",
// and "G" of the loaded flash applet, modelled by what it does (write the page whose index and data
// are in RAM, answer 0x06 when the notify flag is set). Knobs inject the faults the download must
// survive; the records tell what reached the flash and the boot bit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "transfer/transfer_link.h"
#include "platform/crc16_xmodem.h"

class FakeSambaMonitor : public TransferLink {
public:
    // Knobs.
    bool echo = true;
    int nakBlock = -1;    // NAK the block with this running number (1 = the applet's first)
    bool neverC = false;  // "S" starts no transfer
    int busyReads = 0;    // so many status reads answer "not ready"
    std::uint32_t readyStatus = 0x00000001;
    std::uint32_t busyStatus = 0x00000000;
    bool statusWithoutPrefix = false;
    int noAckPage = -1;         // the applet runs but neither writes nor acknowledges this page
    int silentAfterPages = -1;  // after so many "G" the board says nothing more

    // Records.
    std::string written;                // every byte the PC sent
    std::vector<std::string> commands;  // monitor commands (without '#')
    std::vector<std::string> firmwareLines;
    std::vector<unsigned char> flash = std::vector<unsigned char>(262144, 0xFF);
    std::vector<int> pagesWritten;
    struct Transfer {
        std::uint32_t address;
        int blocks;
    };
    std::vector<Transfer> transfers;  // finished XMODEM transfers
    std::uint32_t gpnvm = 0;
    bool reset = false;
    int statusReads = 0;
    std::deque<int> incoming;
    int currentBaud = 9600;
    bool open = true;
    bool taken = false;

    int write(const char* data, std::size_t length) override {
        if (!open) return 0;
        written.append(data, length);
        for (std::size_t i = 0; i < length; ++i) take(static_cast<unsigned char>(data[i]));
        return 1;
    }
    int writeText(std::string_view text) override { return write(text.data(), text.size()); }
    int readByte(int) override {
        if (!open) return -2;
        if (incoming.empty()) return -1;
        const int c = incoming.front();
        incoming.pop_front();
        return c;
    }
    void pushBack(unsigned char byte) override { incoming.push_front(byte); }
    int setBaud(int baud) override {
        const int previous = currentBaud;
        currentBaud = baud;
        return previous;
    }
    int baud() const override { return currentBaud; }
    bool isOpen() const override { return open; }
    bool isNetwork() const override { return false; }
    void sendCommand(std::string_view text) override {
        writeText(text);
        writeText("\n");
    }
    bool takeLink() override { return taken = true; }
    void giveLink() override { taken = false; }

    std::uint32_t ramWord(std::uint32_t address) const {
        const std::size_t at = address - kRamBase;
        return static_cast<std::uint32_t>(ram_[at]) | static_cast<std::uint32_t>(ram_[at + 1]) << 8 |
               static_cast<std::uint32_t>(ram_[at + 2]) << 16 | static_cast<std::uint32_t>(ram_[at + 3]) << 24;
    }
    std::vector<unsigned char> ram(std::uint32_t address, std::size_t length) const {
        const std::size_t at = address - kRamBase;
        return {ram_.begin() + static_cast<long>(at), ram_.begin() + static_cast<long>(at + length)};
    }

private:
    static constexpr std::uint32_t kRamBase = 0x00200000;
    enum class Stage { Firmware, Command, Xmodem, Silent } stage_ = Stage::Firmware;
    std::vector<unsigned char> ram_ = std::vector<unsigned char>(65536, 0);
    std::string line_;
    std::string block_;
    std::vector<unsigned char> received_;
    std::uint32_t xmodemAddress_ = 0;
    int expected_ = 1;
    int blocksSeen_ = 0;  // every block that arrived, refused ones too
    int blocksKept_ = 0;
    int runs_ = 0;

    void say(const std::string& text) {
        for (unsigned char c : text) incoming.push_back(c);
    }
    void prompt() { say("\n\r>"); }

    void take(unsigned char c) {
        switch (stage_) {
        case Stage::Silent:
            return;
        case Stage::Firmware:
            if (c == '\n') {
                firmwareLines.push_back(line_);
                if (line_ == "samba") stage_ = Stage::Command;
                line_.clear();
            } else if (c != 0x80) {
                line_ += static_cast<char>(c);
            }
            return;
        case Stage::Xmodem:
            xmodemTake(c);
            return;
        case Stage::Command:
            if (c == 0x80) return;  // baud detection
            if (echo) incoming.push_back(c);
            if (c != '#') {
                line_ += static_cast<char>(c);
                return;
            }
            execute(line_);
            line_.clear();
            return;
        }
    }

    static std::uint32_t hex(const std::string& s) { return static_cast<std::uint32_t>(std::stoul(s, nullptr, 16)); }

    void execute(const std::string& cmd) {
        commands.push_back(cmd);
        if (cmd.empty()) return prompt();
        const char op = cmd[0];
        const std::size_t comma = cmd.find(',');
        const std::uint32_t address = hex(cmd.substr(1, comma == std::string::npos ? std::string::npos : comma - 1));
        if (op == 'W') {
            const std::uint32_t value = hex(cmd.substr(comma + 1));
            if (address == 0xFFFFFD00 && (value >> 24) == 0xA5) {
                reset = true;
                stage_ = Stage::Silent;
                if (gpnvm & 4) say("VornLog S v1404\r\n");
                return;
            }
            if (address == 0xFFFFFF64 && (value >> 24) == 0x5A && (value & 0xFF) == 0x0B)
                gpnvm |= 1u << ((value >> 8) & 0x3FF);
            if (address >= kRamBase && address + 4 <= kRamBase + ram_.size())
                for (int i = 0; i < 4; ++i) ram_[address - kRamBase + i] = static_cast<unsigned char>(value >> (8 * i));
            return prompt();
        }
        if (op == 'w') {
            std::uint32_t value = 0;
            if (address == 0xFFFFFF68) {
                ++statusReads;
                value = busyReads > 0 ? (--busyReads, busyStatus) : readyStatus;
            } else if (address >= kRamBase && address + 4 <= kRamBase + ram_.size()) {
                value = ramWord(address);
            }
            char text[32];
            std::snprintf(text, sizeof text, statusWithoutPrefix ? "\n\r%08X" : "\n\r0x%08X", value);
            say(text);
            return prompt();
        }
        if (op == 'S') {
            stage_ = Stage::Xmodem;
            xmodemAddress_ = address;
            expected_ = 1;
            blocksKept_ = 0;
            received_.clear();
            block_.clear();
            if (!neverC) say("C");
            return;
        }
        if (op == 'G') {
            ++runs_;
            if (address == 0x00201600) runApplet();
            if (silentAfterPages >= 0 && runs_ >= silentAfterPages) {
                stage_ = Stage::Silent;
                return;
            }
            return prompt();
        }
        prompt();
    }

    void runApplet() {
        const std::uint32_t page = ramWord(0x00201500);
        if (static_cast<int>(page) == noAckPage) return;
        if (page < 1024) {
            const std::vector<unsigned char> data = ram(0x00201400, 256);
            std::copy(data.begin(), data.end(), flash.begin() + static_cast<long>(page) * 256);
            pagesWritten.push_back(static_cast<int>(page));
        }
        if (ramWord(0x002013FC) != 0) incoming.push_back(0x06);
    }

    void xmodemTake(unsigned char c) {
        if (block_.empty() && c == 0x04) {
            incoming.push_back(0x06);
            for (std::size_t i = 0; i < received_.size(); ++i) {
                const std::size_t at = xmodemAddress_ - kRamBase + i;
                if (at < ram_.size()) ram_[at] = received_[i];
            }
            transfers.push_back({xmodemAddress_, blocksKept_});
            stage_ = Stage::Command;
            return prompt();
        }
        block_ += static_cast<char>(c);
        if (block_.size() < 133) return;
        const auto* b = reinterpret_cast<const unsigned char*>(block_.data());
        ++blocksSeen_;
        const std::uint16_t crc = crc16Xmodem(b + 3, 128);
        const bool good = b[0] == 0x01 && b[1] == (expected_ & 0xFF) && b[2] == 255 - b[1] && b[131] == (crc >> 8) &&
                          b[132] == (crc & 0xFF) && blocksSeen_ != nakBlock;
        if (good) {
            received_.insert(received_.end(), b + 3, b + 131);
            ++expected_;
            ++blocksKept_;
        }
        incoming.push_back(good ? 0x06 : 0x15);
        block_.clear();
    }
};
