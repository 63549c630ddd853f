/*
 * Simulates the flash controller. Stores into the flash window only patch the page latch; a
 * command register write then checks the key and either copies the latch into a page, erases the
 * array, or flips one NVM bit. Every command word is logged, clears the previous errors and
 * reloads the busy countdown, which status reads step down before the ready bit shows. Array reads
 * come straight from the flash bytes, and space not yet stored reads as 0xFF.
 */
#include "flash_controller.h"

#include <algorithm>

namespace vorn::boardsim {

namespace {

constexpr std::uint32_t kKey = 0x5A;
enum Command : std::uint32_t {
    kWritePage = 0x01,
    kSetLock = 0x02,
    kWritePageLock = 0x03,
    kClearLock = 0x04,
    kEraseAll = 0x08,
    kSetNvm = 0x0B,
    kClearNvm = 0x0D,
    kSetSecurity = 0x0F,
};

// All-ones is the erased state, so a page programmed from a fresh latch reads back 0xFF wherever
// nothing was stored.
void eraseLatch(FlashController& fc) { fc.latch.fill(0xFFFFFFFFu); }

void programPage(FlashController& fc, FlashMemory& flash, std::uint32_t page) {
    // The flash grows to full size, padded with erased bytes, on the first program. Page indexes
    // are at most 1023 after masking, so every page write stays in range.
    if (flash.bytes.size() < kFlashSize) flash.bytes.resize(kFlashSize, 0xFF);
    std::size_t at = static_cast<std::size_t>(page) * kFlashPageSize;
    for (std::size_t w = 0; w < fc.latch.size(); ++w)
        for (std::size_t b = 0; b < 4; ++b)
            flash.bytes[at + w * 4 + b] = static_cast<std::uint8_t>(fc.latch[w] >> (8 * b));
    flash.highWater = std::max<std::size_t>(flash.highWater, at + kFlashPageSize);
    flash.written = true;
    // Programming consumes the latch, so the next page starts from an erased latch.
    eraseLatch(fc);
}

void runCommand(FlashController& fc, FlashMemory& flash, std::uint32_t word) {
    fc.commands.push_back(word);
    // Errors describe only the latest command. Every command, even one rejected for a bad key,
    // restarts the busy countdown.
    fc.errors = 0;
    fc.busyLeft = fc.busyReads;
    if (word >> 24 != kKey) {
        fc.errors = kFsrProgError;
        return;
    }
    // The argument is bits 8 to 17, so page indexes wrap at 1024; 0x5A000501 programs page 5.
    std::uint32_t argument = (word >> 8) & 0x3FF;
    switch (word & 0xFF) {
    case kWritePage:
    case kWritePageLock:
        // A refused write leaves both the flash and the latch untouched.
        if (fc.refuseWrites) fc.errors = kFsrLockError;
        else
            programPage(fc, flash, argument);
        break;
    case kEraseAll:
        std::fill(flash.bytes.begin(), flash.bytes.end(), 0xFF);
        flash.written = true;
        break;
    case kSetNvm:
    case kClearNvm:
        // Only NVM bits 0 to 2 exist. A larger argument is a programming error and changes no bit.
        if (argument > 2) {
            fc.errors = kFsrProgError;
            break;
        }
        if ((word & 0xFF) == kSetNvm) fc.nvmBits |= 1u << argument;
        else
            fc.nvmBits &= ~(1u << argument);
        break;
    case kSetLock:
    case kClearLock:
    case kSetSecurity:
        break;  // accepted; the simulated flash is never locked
    default:
        fc.errors = kFsrProgError;
    }
}

}  // namespace

void resetFlashController(FlashController& fc, bool showLockBits, long busyReads) {
    // The reset also clears refuseWrites and the command log, so a fault flag has to be set after
    // calling this.
    fc = FlashController{};
    fc.showLockBits = showLockBits;
    // A negative busy count is treated as zero.
    fc.busyReads = std::max(0L, busyReads);
    eraseLatch(fc);
}

std::uint32_t flashArrayRead(const FlashMemory& flash, std::uint32_t offset, unsigned size) {
    std::uint32_t value = 0;
    for (unsigned b = 0; b < size; ++b) {
        std::size_t at = offset + b;
        // Reads past the stored bytes return 0xFF like erased flash, and the bytes combine
        // little-endian.
        std::uint8_t byte = at < flash.bytes.size() ? flash.bytes[at] : 0xFF;
        value |= static_cast<std::uint32_t>(byte) << (8 * b);
    }
    return value;
}

void flashArrayWrite(FlashController& fc, std::uint32_t offset, unsigned size, std::uint32_t value) {
    // The latch keeps whole words; a narrower store replaces only its own bytes.
    std::uint32_t& word = fc.latch[(offset % kFlashPageSize) / 4];
    for (unsigned b = 0; b < size; ++b) {
        // Each byte goes to its own lane. A 2-byte store of 0xABCD at offset 6 puts 0xCD in bits
        // 16 to 23 and 0xAB in bits 24 to 31 of latch word 1.
        unsigned shift = 8 * ((offset + b) % 4);
        word = (word & ~(0xFFu << shift)) | (((value >> (8 * b)) & 0xFFu) << shift);
    }
}

std::uint32_t flashRegisterRead(FlashController& fc, std::uint32_t offset) {
    switch (offset) {
    case kFlashModeReg:
        return fc.mode;
    case kFlashStatusReg: {
        std::uint32_t status = fc.errors | (fc.nvmBits << 8);
        if (fc.showLockBits) status |= 0xFFFF0000u;
        // Each read while busy uses up one count and leaves ready clear. With busyLeft at 2, the
        // third read is the first to show ready.
        if (fc.busyLeft > 0) --fc.busyLeft;
        else
            status |= kFsrReady;
        return status;
    }
    default:
        return 0;
    }
}

void flashRegisterWrite(FlashController& fc, FlashMemory& flash, std::uint32_t offset, std::uint32_t value) {
    // Writes to any other offset, the status register included, are ignored.
    if (offset == kFlashModeReg) fc.mode = value;
    else if (offset == kFlashCommandReg)
        runCommand(fc, flash, value);
}

}  // namespace vorn::boardsim
