// The model S processor's address space as its ROM monitor and the emulated ARM core see it:
// 64 KiB of RAM at 0x00200000, the flash at 0x00100000 behind its controller (0xFFFFFF00), the
// debug serial unit (0xFFFFF200: status and transmit register; bytes written go to the line) and
// the reset controller (0xFFFFFD00: key 0xA5 and the processor-reset bit request a reset).
// Anything else reads 0 and ignores stores.
#pragma once

#include "flash_controller.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::boardsim {

inline constexpr std::uint32_t kRamBase = 0x00200000;
inline constexpr std::uint32_t kRamSize = 64 * 1024;
inline constexpr std::uint32_t kPeripheralBase = 0xFFFFF000;
inline constexpr std::uint32_t kPeripheralSize = 0x1000;
inline constexpr std::uint32_t kDebugUnitBase = 0xFFFFF200;
inline constexpr std::uint32_t kDebugStatusReg = 0x14;
inline constexpr std::uint32_t kDebugTransmitReg = 0x1C;
inline constexpr std::uint32_t kResetControllerBase = 0xFFFFFD00;
inline constexpr std::uint32_t kMemoryControllerBase = 0xFFFFFF00;

struct ProcessorBus {
    std::vector<std::uint8_t> ram = std::vector<std::uint8_t>(kRamSize, 0);
    FlashMemory* flash = nullptr;  // the board's flash
    FlashController* controller = nullptr;
    std::string transmitted;     // bytes written to the debug unit, not yet on the line
    bool transmitMuted = false;  // fault: bytes written to the debug unit are lost
    bool resetRequested = false;
};

// 1, 2 or 4 bytes, little-endian; the address is taken as given (no alignment rules).
std::uint32_t busRead(ProcessorBus& bus, std::uint32_t address, unsigned size);
void busWrite(ProcessorBus& bus, std::uint32_t address, unsigned size, std::uint32_t value);

// Peripheral registers alone (offset from kPeripheralBase), as the core's memory callbacks use them.
std::uint32_t peripheralRead(ProcessorBus& bus, std::uint32_t offset, unsigned size);
void peripheralWrite(ProcessorBus& bus, std::uint32_t offset, unsigned size, std::uint32_t value);

}  // namespace vorn::boardsim
