/*
 * Simulates a board's boot loader receiving a firmware image into flash, one byte stream at a
 * time. startLoader resets all state and points it at a LoaderKind, whose lifetime must cover the
 * loader's. loaderReceive runs a state machine: in Idle it collects text lines for "go" or
 * "samba", and ':' starts a block. With the address-echo protocol, two address bytes (low then
 * high) come first, the high byte is echoed and the block's first byte acknowledges it; with the
 * block protocol, blocks go to consecutive addresses and each is acknowledged with 0x06. Once the
 * loader has left, it stops reading, and consumed tells the caller where the remaining bytes
 * begin.
 */
#include "boot_loader.h"

#include <algorithm>

namespace vorn::boardsim {

void eraseFlash(FlashMemory& flash, std::size_t size) {
    // Every byte becomes 0xFF, the erased state, and nothing counts as written.
    flash.bytes.assign(size, 0xFF);
    flash.highWater = 0;
    flash.written = false;
}

void startLoader(BootLoader& loader, const LoaderKind& kind, long ackStopAfter) {
    // Clears the phase, buffers, addresses and the left flags from any earlier run.
    loader = BootLoader{};
    loader.kind = &kind;
    loader.ackStopAfter = ackStopAfter;
}

namespace {

std::size_t areaSize(const LoaderKind& kind) {
    return static_cast<std::size_t>(kind.blockSize) * static_cast<std::size_t>(kind.blockCount);
}

void store(FlashMemory& flash, std::uint32_t address, std::string_view data) {
    // An address past the end stores nothing; an address equal to the size gives n = 0 and also
    // changes nothing.
    if (flash.bytes.size() < address) return;
    // Data past the end of flash is dropped, so a block at the end is truncated.
    std::size_t n = std::min(data.size(), flash.bytes.size() - address);
    std::copy_n(data.begin(), n, flash.bytes.begin() + address);
    if (n > 0) {
        // highWater is one past the highest byte written so far, and never goes down.
        flash.highWater = std::max<std::size_t>(flash.highWater, address + n);
        flash.written = true;
    }
}

// True while the loader still answers (the fault option may have silenced it).
bool answering(BootLoader& loader) {
    // A negative ackStopAfter never silences; otherwise silence latches once blocksDone reaches it
    // and stays until startLoader runs again.
    if (loader.ackStopAfter >= 0 && loader.blocksDone >= loader.ackStopAfter) loader.silent = true;
    return !loader.silent;
}

}  // namespace

std::string loaderReceive(BootLoader& loader, FlashMemory& flash, std::string_view bytes, std::size_t& consumed) {
    std::string out;
    const LoaderKind& kind = *loader.kind;
    std::size_t i = 0;
    // Stops as soon as the loader leaves, so bytes after "go\n" stay unconsumed.
    while (i < bytes.size() && !loader.left) {
        char c = bytes[i];
        switch (loader.phase) {
        case BootLoader::Phase::Idle:
            ++i;
            if (c == ':') {
                loader.text.clear();
                loader.block.clear();
                if (kind.binaryBlocks) {
                    loader.address = loader.nextBinary;
                    loader.phase = BootLoader::Phase::Block;
                } else {
                    loader.phase = BootLoader::Phase::AddressLow;
                }
            } else if (c == '\n' || c == '\r') {
                // Commands are matched only at CR or LF; "samba" leaves only on the model S loader
                // and is otherwise ignored.
                if (loader.text == "go") loader.left = loader.leftByCommand = true;
                else if (loader.text == "samba" && kind.modelLetter == 'S')
                    loader.left = loader.leftForMonitor = true;
                loader.text.clear();
            } else if (loader.text.size() < 80) {
                loader.text += c;
            }
            break;
        case BootLoader::Phase::AddressLow:
            ++i;
            // Bytes are cast through uint8_t so high-bit bytes do not sign-extend into the
            // address.
            loader.address = static_cast<std::uint8_t>(c);
            loader.phase = BootLoader::Phase::AddressHigh;
            break;
        case BootLoader::Phase::AddressHigh:
            ++i;
            loader.address |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 8;
            // Only the high address byte is echoed, and only while the loader still answers.
            if (answering(loader)) out += c;
            loader.phase = BootLoader::Phase::Block;
            break;
        case BootLoader::Phase::Block: {
            std::size_t want = static_cast<std::size_t>(kind.blockSize) - loader.block.size();
            // A block may arrive over several calls; this takes only what is present and what the
            // block still lacks.
            std::size_t n = std::min(want, bytes.size() - i);
            loader.block.append(bytes.substr(i, n));
            i += n;
            if (loader.block.size() < static_cast<std::size_t>(kind.blockSize)) break;
            loader.phase = BootLoader::Phase::Idle;
            // A silenced loader drops the block: nothing is stored, and blocksDone does not count
            // it.
            if (!answering(loader)) break;
            store(flash, loader.address, loader.block);
            ++loader.blocksDone;
            // The address-echo protocol acknowledges with the block's first data byte.
            out += kind.binaryBlocks ? '\x06' : loader.block[0];
            if (kind.binaryBlocks) {
                loader.nextBinary += static_cast<std::uint32_t>(kind.blockSize);
            } else if (loader.address + static_cast<std::size_t>(kind.blockSize) >= areaSize(kind)) {
                // The AVR loaders start the application once the last page of their area is written.
                loader.left = true;
            }
            break;
        }
        }
    }
    consumed = i;
    return out;
}

}  // namespace vorn::boardsim
