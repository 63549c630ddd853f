// The model S processor's ROM boot monitor, as the board enters it after "dl" and "samba".
// It first waits for the automatic baud detection (0x80, 0x80, '#'), then runs its interactive
// mode: every received character is echoed, a command runs at its '#', and each answer ends
// with the prompt "\n\r>". Commands (hexadecimal numbers):
//   W addr,value#  write a word      w addr,4#  read a word: "\n\r0x%08X"
//   H/h, O/o       the same for half-words and bytes ("0x%04X", "0x%02X")
//   S addr,#       receive by XMODEM-CRC into memory from addr on (xmodem_receiver.h)
//   G addr#        run the code at addr on the emulated ARM core (arm_core.h); bytes it writes to
//                  the debug unit go on the line; when it returns, the prompt follows
// The memory is the processor's (processor_bus.h) and stays between commands. A store into the
// reset controller with its key restarts the processor: the board then boots its application
// when general-purpose NVM bit 2 is set, else the monitor starts again. Code that does not return
// within the instruction budget, or faults, hangs the processor: the line stays silent.
#pragma once

#include "arm_core.h"
#include "flash_controller.h"
#include "processor_bus.h"
#include "xmodem_receiver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorn::boardsim {

struct MonitorOptions {
    bool echo = true;                  // false: the monitor does not echo (fault)
    long nakBlock = -1;                // the N-th XMODEM block since start (from 1) is answered NAK once
    bool noInvite = false;             // XMODEM never sends "C"
    long flashBusyReads = 0;           // the flash status reads busy this often after every command
    bool lockBits = false;             // the flash status shows all lock bits set
    long noAckRun = -1;                // during the K-th "G" (from 1) bytes to the debug unit are lost
    long silentAfterRuns = -1;         // after the N-th "G" has answered, the processor hangs
    std::uint64_t budget = 5'000'000;  // instructions per "G" before the processor counts as hung
};

struct RomMonitor {
    enum class Phase { AutoBaud, Command, Receiving, Hung } phase = Phase::AutoBaud;
    MonitorOptions options;
    int syncBytes = 0;    // auto-baud: 0x80 bytes seen in a row
    std::string command;  // characters of the command being received
    ProcessorBus bus;
    FlashController controller;
    XmodemReceiver receiver;
    std::unique_ptr<ArmCore> core;  // made at the first "G"
    long runs = 0;                  // "G" commands run since the monitor started
    long blocksBefore = 0;          // XMODEM blocks of the transfers before the current one
    bool resetRequested = false;    // the processor was reset: the board decides what starts
    std::string lastError;          // why the last "G" hung (an emulator fault), for tracing
};

// A monitor after power-up, over the board's flash (erased flash stays as it is).
void startMonitor(RomMonitor& monitor, FlashMemory& flash, const MonitorOptions& options);

// The processor restarted (reset controller): the monitor waits for the auto-baud again;
// RAM, flash and the NVM bits stay.
void restartMonitor(RomMonitor& monitor);

// Received bytes; returns what the monitor sends. Stops taking bytes at a reset
// (`consumed` tells how many were taken).
// `flash` is the board's flash, the same at every call.
std::string monitorReceive(RomMonitor& monitor, FlashMemory& flash, std::string_view bytes, std::int64_t nowMs,
                           std::size_t& consumed);

// Time passes (XMODEM invitations and time-outs); returns what the monitor sends.
std::string monitorTick(RomMonitor& monitor, FlashMemory& flash, std::int64_t nowMs);

// When monitorTick next has something to do; -1 when never.
std::int64_t monitorNextWakeMs(const RomMonitor& monitor);

// True when general-purpose NVM bit 2 (boot from flash) is set.
bool monitorBootsFromFlash(const RomMonitor& monitor);

}  // namespace vorn::boardsim
