// The model S processor's embedded flash controller: 1024 pages of 256 bytes at 0x00100000.
// Stores into the flash's address range fill the page latch (the word offset within a page
// selects the latch word); the command register, guarded by the key 0x5A, programs the latch
// into a page, erases, or sets and clears the general-purpose NVM bits (bit 2: boot from flash).
// The status register shows ready (bit 0), the errors of the last command (lock error bit 2,
// programming error bit 3), the NVM bits (8..10) and the lock bits (16..31).
#pragma once

#include "boot_loader.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vorn::boardsim {

inline constexpr std::uint32_t kFlashBase = 0x00100000;
inline constexpr std::uint32_t kFlashPageSize = 256;
inline constexpr std::uint32_t kFlashPages = 1024;
inline constexpr std::uint32_t kFlashSize = kFlashPageSize * kFlashPages;

// Register offsets within the memory controller (0xFFFFFF00).
inline constexpr std::uint32_t kFlashModeReg = 0x60;
inline constexpr std::uint32_t kFlashCommandReg = 0x64;
inline constexpr std::uint32_t kFlashStatusReg = 0x68;

inline constexpr std::uint32_t kFsrReady = 1u << 0;
inline constexpr std::uint32_t kFsrLockError = 1u << 2;
inline constexpr std::uint32_t kFsrProgError = 1u << 3;

struct FlashController {
    std::uint32_t mode = 0;                                 // flash mode register as written
    std::array<std::uint32_t, kFlashPageSize / 4> latch{};  // erased: all ones
    std::uint32_t nvmBits = 0;                              // general-purpose NVM bits 0..2
    std::uint32_t errors = 0;                               // lock and programming error of the last command
    bool showLockBits = false;                              // fault: the status shows all 16 lock bits set
    bool refuseWrites = false;                              // fault: page writes end with a lock error, nothing written
    long busyReads = 0;                                     // fault: status reads busy this often after a command
    long busyLeft = 0;
    std::vector<std::uint32_t> commands;  // every command word written, in order
};

// A controller with an erased latch; faults from the options.
void resetFlashController(FlashController& fc, bool showLockBits, long busyReads);

// A read of the flash's address range (offset from kFlashBase, 1, 2 or 4 bytes, little-endian).
std::uint32_t flashArrayRead(const FlashMemory& flash, std::uint32_t offset, unsigned size);

// A store into the flash's address range: goes to the page latch.
void flashArrayWrite(FlashController& fc, std::uint32_t offset, unsigned size, std::uint32_t value);

// Memory controller register access (offset within 0xFFFFFF00).
std::uint32_t flashRegisterRead(FlashController& fc, std::uint32_t offset);
void flashRegisterWrite(FlashController& fc, FlashMemory& flash, std::uint32_t offset, std::uint32_t value);

}  // namespace vorn::boardsim
