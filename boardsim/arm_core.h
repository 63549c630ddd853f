// The model S processor's ARM core, emulated (an ARM926 model of the emulator library, ARM state,
// ARMv4T code runs on it unchanged), for running code the PC uploads through the ROM monitor.
// RAM is copied in from the ProcessorBus before a run and back after it; the flash and the
// peripherals are memory callbacks into the same bus. A run starts at an entry point with the
// return address in the link register; it ends when the code returns there, when the reset
// controller is written, when the code faults, or when the instruction budget is spent (the
// processor is then taken as hung).
#pragma once

#include "processor_bus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vorn::boardsim {

// Where the monitor's code would continue: a run that branches here has returned.
inline constexpr std::uint32_t kMonitorReturnAddress = 0x00300100;
// The monitor's own stack pointer while it calls uploaded code (top of RAM).
inline constexpr std::uint32_t kMonitorStackTop = kRamBase + kRamSize;

struct ArmRun {
    enum class End { Returned, Reset, Fault, BudgetSpent } end = End::Fault;
    std::uint32_t pc = 0;  // where the core stopped
    std::uint32_t sp = 0;  // stack pointer at the end
    std::string detail;    // the emulator's error text for a fault
};

class ArmCore {
public:
    // Opens the emulator; null with a message when it cannot.
    static std::unique_ptr<ArmCore> create(std::string& error);
    ~ArmCore();
    ArmCore(const ArmCore&) = delete;
    ArmCore& operator=(const ArmCore&) = delete;

    ArmRun run(ProcessorBus& bus, std::uint32_t entry, std::uint64_t budget,
               std::uint32_t stackPointer = kMonitorStackTop);

    // Called for every store into RAM during a run (tests watch the stack with it).
    std::function<void(std::uint32_t address, unsigned size)> onRamWrite;

private:
    ArmCore() = default;
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace vorn::boardsim
