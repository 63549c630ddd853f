/*
 * Maps processor addresses to RAM, the flash array and the peripheral page, handling 1-, 2- or
 * 4-byte accesses. busRead and busWrite pick the region and copy RAM byte by byte, little-endian.
 * Flash goes through the controller calls. Addresses at or above kPeripheralBase go on as offsets
 * to peripheralRead and peripheralWrite, which add the base back. Without the bus's flash or
 * controller pointer, flash accesses read 0 or are dropped.
 */
#include "processor_bus.h"

namespace vorn::boardsim {

namespace {
constexpr std::uint32_t kTxReady = 1u << 1;
constexpr std::uint32_t kTxEmpty = 1u << 9;
constexpr std::uint32_t kResetKey = 0xA5;
constexpr std::uint32_t kProcessorReset = 1u << 0;

bool inRange(std::uint32_t address, std::uint32_t base, std::uint32_t size) {
    // Subtracting first keeps the test right at the top of the address space: 0xFFFFFF00 + 0x100
    // wraps to 0, so "address < base + size" would never hold.
    return address >= base && address - base < size;
}
}  // namespace

std::uint32_t peripheralRead(ProcessorBus& bus, std::uint32_t offset, unsigned size) {
    std::uint32_t address = kPeripheralBase + offset;
    std::uint32_t word = 0;
    std::uint32_t aligned = address & ~3u;
    // Example, a byte read at status+1: aligned is 0xFFFFF214, the word 0x202 shifts right by 8 to
    // 0x2, and the mask gives 0x02.
    if (aligned == kDebugUnitBase + kDebugStatusReg) word = kTxReady | kTxEmpty;
    else if (inRange(aligned, kMemoryControllerBase, 0x100) && bus.controller)
        word = flashRegisterRead(*bus.controller, aligned - kMemoryControllerBase);
    word >>= 8 * (address & 3);
    // Size 4 skips the mask because shifting 1u by 32 is undefined.
    return size >= 4 ? word : word & ((1u << (8 * size)) - 1);
}

void peripheralWrite(ProcessorBus& bus, std::uint32_t offset, unsigned /*size*/, std::uint32_t value) {
    std::uint32_t address = kPeripheralBase + offset;
    if (address == kDebugUnitBase + kDebugTransmitReg) {
        if (!bus.transmitMuted) bus.transmitted += static_cast<char>(value & 0xFF);
    } else if (address == kResetControllerBase) {
        // Example: 0xA5000001 requests a reset; 0xA5000000, or any other key byte, is ignored.
        if (value >> 24 == kResetKey && (value & kProcessorReset)) bus.resetRequested = true;
    } else if (inRange(address, kMemoryControllerBase, 0x100) && bus.controller && bus.flash) {
        flashRegisterWrite(*bus.controller, *bus.flash, address - kMemoryControllerBase, value);
    }
}

std::uint32_t busRead(ProcessorBus& bus, std::uint32_t address, unsigned size) {
    if (inRange(address, kRamBase, kRamSize)) {
        std::uint32_t value = 0;
        // Bytes past the end of RAM are skipped, so a read straddling the end gets zeros in its
        // upper bytes, and a write loses them.
        for (unsigned b = 0; b < size && address - kRamBase + b < kRamSize; ++b)
            value |= static_cast<std::uint32_t>(bus.ram[address - kRamBase + b]) << (8 * b);
        return value;
    }
    if (inRange(address, kFlashBase, kFlashSize) && bus.flash)
        return flashArrayRead(*bus.flash, address - kFlashBase, size);
    if (address >= kPeripheralBase) return peripheralRead(bus, address - kPeripheralBase, size);
    return 0;
}

void busWrite(ProcessorBus& bus, std::uint32_t address, unsigned size, std::uint32_t value) {
    if (inRange(address, kRamBase, kRamSize)) {
        for (unsigned b = 0; b < size && address - kRamBase + b < kRamSize; ++b)
            bus.ram[address - kRamBase + b] = static_cast<std::uint8_t>(value >> (8 * b));
    } else if (inRange(address, kFlashBase, kFlashSize) && bus.controller) {
        flashArrayWrite(*bus.controller, address - kFlashBase, size, value);
    } else if (address >= kPeripheralBase) {
        peripheralWrite(bus, address - kPeripheralBase, size, value);
    }
}

}  // namespace vorn::boardsim
