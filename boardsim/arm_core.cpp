/*
 * Wraps the unicorn emulator as the board's ARM core. create maps RAM, a small ROM page filled
 * with branch-to-self loops, and the flash and peripheral ranges as memory callbacks. run points
 * those callbacks at the ProcessorBus it is given, copies the bus's RAM in, sets the registers so
 * that a return lands on the monitor return address, emulates up to the instruction budget, then
 * copies RAM back and classifies how the run ended. The Engine's bus pointer is set only for the
 * length of a run, and the callbacks fire only inside it.
 */
#include "arm_core.h"

#include <unicorn/unicorn.h>

namespace vorn::boardsim {

namespace {
constexpr std::uint32_t kRomBase = 0x00300000;
constexpr std::uint32_t kRomSize = 0x1000;
constexpr std::uint32_t kBranchToSelf = 0xEAFFFFFE;  // "b ." in ARM state
constexpr std::uint32_t kSupervisorMode = 0xD3;      // SVC, interrupts off, ARM state
}  // namespace

// Holds the emulator handle and the context the static callbacks reach through their user pointer;
// owner lets the RAM-write hook call the core's onRamWrite.
struct ArmCore::Engine {
    uc_engine* uc = nullptr;
    ProcessorBus* bus = nullptr;  // the bus of the run in progress
    ArmCore* owner = nullptr;
    uc_hook ramWriteHook = 0;
    bool hooked = false;

    ~Engine() {
        if (uc) uc_close(uc);
    }

    // The emulator passes offsets relative to the start of the mapped range, so kFlashBase is
    // added back to form the bus address; the peripheral callbacks pass the offset unchanged.
    static std::uint64_t flashRead(uc_engine*, std::uint64_t offset, unsigned size, void* user) {
        auto* e = static_cast<Engine*>(user);
        return busRead(*e->bus, kFlashBase + static_cast<std::uint32_t>(offset), size);
    }
    static void flashWrite(uc_engine*, std::uint64_t offset, unsigned size, std::uint64_t value, void* user) {
        auto* e = static_cast<Engine*>(user);
        busWrite(*e->bus, kFlashBase + static_cast<std::uint32_t>(offset), size, static_cast<std::uint32_t>(value));
    }
    static std::uint64_t ioRead(uc_engine*, std::uint64_t offset, unsigned size, void* user) {
        auto* e = static_cast<Engine*>(user);
        return peripheralRead(*e->bus, static_cast<std::uint32_t>(offset), size);
    }
    // Stopping the emulator here makes run see resetRequested right away and report Reset instead
    // of running on.
    static void ioWrite(uc_engine* uc, std::uint64_t offset, unsigned size, std::uint64_t value, void* user) {
        auto* e = static_cast<Engine*>(user);
        peripheralWrite(*e->bus, static_cast<std::uint32_t>(offset), size, static_cast<std::uint32_t>(value));
        if (e->bus->resetRequested) uc_emu_stop(uc);  // the processor restarts at once
    }
    static void ramWritten(uc_engine*, uc_mem_type, std::uint64_t address, int size, std::int64_t, void* user) {
        auto* e = static_cast<Engine*>(user);
        if (e->owner->onRamWrite)
            e->owner->onRamWrite(static_cast<std::uint32_t>(address), static_cast<unsigned>(size));
    }
};

std::unique_ptr<ArmCore> ArmCore::create(std::string& error) {
    std::unique_ptr<ArmCore> core(new ArmCore());
    core->engine_ = std::make_unique<Engine>();
    Engine& e = *core->engine_;
    e.owner = core.get();
    uc_err err = uc_open(UC_ARCH_ARM, UC_MODE_ARM, &e.uc);
    if (err == UC_ERR_OK) err = uc_ctl_set_cpu_model(e.uc, UC_CPU_ARM_926);
    if (err == UC_ERR_OK) err = uc_mem_map(e.uc, kRamBase, kRamSize, UC_PROT_ALL);
    if (err == UC_ERR_OK) err = uc_mem_map(e.uc, kRomBase, kRomSize, UC_PROT_READ | UC_PROT_EXEC);
    if (err == UC_ERR_OK)
        err = uc_mmio_map(e.uc, kFlashBase, kFlashSize, Engine::flashRead, &e, Engine::flashWrite, &e);
    if (err == UC_ERR_OK)
        err = uc_mmio_map(e.uc, kPeripheralBase, kPeripheralSize, Engine::ioRead, &e, Engine::ioWrite, &e);
    if (err == UC_ERR_OK) {
        // The ROM holds endless loops: a return into it, or an exception vector, never runs on.
        std::vector<std::uint32_t> rom(kRomSize / 4, kBranchToSelf);
        err = uc_mem_write(e.uc, kRomBase, rom.data(), kRomSize);
    }
    if (err != UC_ERR_OK) {
        error = std::string("ARM emulator: ") + uc_strerror(err);
        return nullptr;
    }
    return core;
}

ArmCore::~ArmCore() = default;

ArmRun ArmCore::run(ProcessorBus& bus, std::uint32_t entry, std::uint64_t budget, std::uint32_t stackPointer) {
    Engine& e = *engine_;
    e.bus = &bus;
    ArmRun result;
    // The write hook is added once, on the first run that has onRamWrite set; it stays installed
    // afterwards, and ramWritten checks onRamWrite on every store.
    if (onRamWrite && !e.hooked) {
        uc_hook_add(e.uc, &e.ramWriteHook, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&Engine::ramWritten), &e,
                    kRamBase, kRamBase + kRamSize - 1);
        e.hooked = true;
    }
    uc_mem_write(e.uc, kRamBase, bus.ram.data(), kRamSize);
    // The RAM may hold new code since the last run: forget what was translated from it.
    uc_ctl_remove_cache(e.uc, kRamBase, kRamBase + kRamSize);
    // LR holds the same address that uc_emu_start is told to stop at, so a plain return such as
    // "bx lr" ends the run with pc equal to kMonitorReturnAddress.
    std::uint32_t sp = stackPointer, lr = kMonitorReturnAddress, cpsr = kSupervisorMode;
    uc_reg_write(e.uc, UC_ARM_REG_CPSR, &cpsr);
    uc_reg_write(e.uc, UC_ARM_REG_SP, &sp);
    uc_reg_write(e.uc, UC_ARM_REG_LR, &lr);
    // Cleared before starting so that a flag left over from an earlier run cannot be reported as a
    // reset in this one.
    bus.resetRequested = false;
    uc_err err = uc_emu_start(e.uc, entry, kMonitorReturnAddress, 0, budget);
    uc_reg_read(e.uc, UC_ARM_REG_PC, &result.pc);
    uc_reg_read(e.uc, UC_ARM_REG_SP, &result.sp);
    uc_mem_read(e.uc, kRamBase, bus.ram.data(), kRamSize);
    // A reset is checked first because uc_emu_stop ends the run cleanly. A clean end away from the
    // return address can only mean the instruction count ran out.
    if (bus.resetRequested) result.end = ArmRun::End::Reset;
    else if (err != UC_ERR_OK) {
        result.end = ArmRun::End::Fault;
        result.detail = uc_strerror(err);
    } else if (result.pc == kMonitorReturnAddress) {
        result.end = ArmRun::End::Returned;
    } else {
        result.end = ArmRun::End::BudgetSpent;
    }
    // Dropped so that no callback can use a bus that belongs to a finished run.
    e.bus = nullptr;
    return result;
}

}  // namespace vorn::boardsim
