// The boards' boot loaders as byte-in/byte-out machines. The AVR loaders (models 2, E, F) take
// the address-echo protocol: ':' and the block address (low byte, high byte) answered by the high
// byte, then one block of data answered by its first byte. The model S loader takes the block
// protocol: ':' and one block, answered by one byte, blocks stored one after another. Between
// blocks a text line "go" leaves the loader; on model S the line "samba" hands over to the
// processor's ROM monitor. What the loader receives is stored in its flash.
#pragma once

#include "board_model.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::boardsim {

struct FlashMemory {
    std::vector<std::uint8_t> bytes;  // the whole flash, erased bytes are 0xFF
    std::size_t highWater = 0;        // one past the highest byte written
    bool written = false;             // something was stored since the last save
};

void eraseFlash(FlashMemory& flash, std::size_t size);

struct BootLoader {
    const LoaderKind* kind = nullptr;
    enum class Phase { Idle, AddressLow, AddressHigh, Block } phase = Phase::Idle;
    std::uint32_t address = 0;     // address of the block being received
    std::uint32_t nextBinary = 0;  // block protocol: where the next block goes
    std::string block;             // bytes of the block received so far
    std::string text;              // text received between blocks
    long blocksDone = 0;           // blocks received whole
    long ackStopAfter = -1;        // >= 0: no acknowledgement once this many blocks were taken
    bool silent = false;           // stopped acknowledging (fault injection)
    bool left = false;             // "go" was received, or the last block of the area
    bool leftByCommand = false;    // left by "go"
    bool leftForMonitor = false;   // model S: left by "samba" for the processor's ROM monitor
};

// Starts the loader of a kind; ackStopAfter < 0 means it always acknowledges.
void startLoader(BootLoader& loader, const LoaderKind& kind, long ackStopAfter);

// Feeds received bytes; returns the bytes the loader answers. Stops consuming at the byte that
// makes the loader leave and returns how many bytes it consumed in `consumed`.
std::string loaderReceive(BootLoader& loader, FlashMemory& flash, std::string_view bytes, std::size_t& consumed);

}  // namespace vorn::boardsim
