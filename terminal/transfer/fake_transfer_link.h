// Test double of the link for the transfers' tests: an in-memory board that records what it was
// sent and answers at once (a read finds the answer or nothing, without waiting).
//
// Plain use: queue bytes with `feed`, inspect `written`, `texts`, `commands` and the baud history.
// With `loader` set it plays a boot loader: "dl\n" makes it print its banner (and optionally an
// echo); then it takes the address-echo protocol (hex) or the block protocol (binary), stores the
// flash and can stop acknowledging after a number of blocks.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "transfer/transfer_link.h"

struct FakeLoader {
    std::string banner;  // printed after "dl\n"; empty: no banner
    bool binaryBlocks = false;
    int blockSize = 128;
    long ackStopAfter = -1;  // no acknowledgement after this many blocks
    bool echo = false;       // echo "dl" before the banner
};

class FakeTransferLink : public TransferLink {
public:
    std::string written;                // every byte written (counted and texts)
    std::vector<std::string> texts;     // logged texts
    std::vector<std::string> commands;  // sendCommand texts
    std::deque<int> incoming;           // what reads return
    int currentBaud = 9600;
    std::vector<int> baudHistory;  // every setBaud
    bool open = true;
    bool network = false;
    bool linkTaken = false;
    int takes = 0;
    int writesWhileNotTaken = 0;  // loader bytes written without holding the link
    bool failWrites = false;

    // Boot loader simulation.
    bool useLoader = false;
    FakeLoader loader;
    std::vector<unsigned char> flash = std::vector<unsigned char>(65536, 0xFF);
    std::vector<int> baudPerBlock;  // the port's baud when each block arrived
    long blocksDone = 0;
    bool inLoader = false;
    std::string goReceived;  // text lines the loader got ("go")

    void feed(const std::string& bytes) {
        for (unsigned char c : bytes) incoming.push_back(c);
    }

    int write(const char* data, std::size_t length) override {
        if (failWrites || !open) return 0;
        written.append(data, length);
        if (useLoader) loaderTake(std::string(data, length));
        return 1;
    }
    int writeText(std::string_view text) override {
        if (failWrites || !open) return 0;
        texts.emplace_back(text);
        written.append(text);
        if (useLoader) {
            if (!inLoader && text == "dl\n") {
                inLoader = !loader.banner.empty();
                if (loader.echo) feed("dl\r\n");
                if (!loader.banner.empty()) feed(loader.banner + "\r\n");
            } else {
                loaderTake(std::string(text));
            }
        }
        return 1;
    }
    int readByte(int) override {
        if (!open) return -2;
        if (incoming.empty()) return -1;
        int c = incoming.front();
        incoming.pop_front();
        return c;
    }
    void pushBack(unsigned char byte) override { incoming.push_front(byte); }
    int setBaud(int baud) override {
        baudHistory.push_back(baud);
        int previous = currentBaud;
        currentBaud = baud;
        return previous;
    }
    int baud() const override { return currentBaud; }
    bool isOpen() const override { return open; }
    bool isNetwork() const override { return network; }
    void sendCommand(std::string_view text) override {
        commands.emplace_back(text);
        written.append(text);
        written += '\n';
    }
    bool takeLink() override {
        linkTaken = true;
        ++takes;
        return true;
    }
    void giveLink() override { linkTaken = false; }

private:
    enum class Phase { Idle, Low, High, Block } phase_ = Phase::Idle;
    unsigned address_ = 0;
    unsigned nextBinary_ = 0;
    std::string block_, text_;

    void loaderTake(const std::string& bytes) {
        if (!inLoader) return;
        for (char c : bytes) {
            if (!linkTaken) ++writesWhileNotTaken;
            switch (phase_) {
            case Phase::Idle:
                if (c == ':') {
                    block_.clear();
                    if (loader.binaryBlocks) {
                        address_ = nextBinary_;
                        phase_ = Phase::Block;
                    } else {
                        phase_ = Phase::Low;
                    }
                } else if (c == '\n') {
                    if (!text_.empty()) goReceived += text_ + "\n";
                    text_.clear();
                } else {
                    text_ += c;
                }
                break;
            case Phase::Low:
                address_ = static_cast<unsigned char>(c);
                phase_ = Phase::High;
                break;
            case Phase::High:
                address_ |= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
                if (acknowledging()) incoming.push_back(static_cast<unsigned char>(c));
                phase_ = Phase::Block;
                break;
            case Phase::Block:
                block_ += c;
                if (static_cast<int>(block_.size()) < loader.blockSize) break;
                phase_ = Phase::Idle;
                if (!acknowledging()) break;
                for (std::size_t i = 0; i < block_.size() && address_ + i < flash.size(); ++i)
                    flash[address_ + i] = static_cast<unsigned char>(block_[i]);
                baudPerBlock.push_back(currentBaud);
                ++blocksDone;
                incoming.push_back(loader.binaryBlocks ? 0x06 : static_cast<unsigned char>(block_[0]));
                if (loader.binaryBlocks) nextBinary_ += static_cast<unsigned>(loader.blockSize);
                break;
            }
        }
    }
    bool acknowledging() const { return loader.ackStopAfter < 0 || blocksDone < loader.ackStopAfter; }
};

// Collects message lines (thread-safe enough for single-threaded tests).
#include "core/term_output.h"
class MessageRecorder : public TermOutput {
public:
    std::vector<std::string> lines;
    void termPutChar(char) override {}
    void termFlush() override {}
    void termMessage(std::string_view line) override { lines.emplace_back(line); }
    void logWrite(char, std::string_view) override {}
    bool has(std::string_view text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::string all() const {
        std::string s;
        for (const std::string& l : lines) s += l + "\n";
        return s;
    }
};
