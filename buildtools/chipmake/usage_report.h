// The processor table and the flash, RAM and stack report printed after a link, with its
// overflow and little-stack warnings. The top kibibyte of flash holds the board's boot loader
// and does not count as usable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::chipmake {

struct Processor {
    std::string_view name;
    int flashKiB;
    int ramKiB;
    int ramStart;
    int minimumStack;
    int flashPageWords;
    int eepromBytes;
    int interruptVectors;
};

// The processor of that name (compared without regard to case), or nullptr.
const Processor* findProcessor(std::string_view name);

// The report lines, each ended by "\n".
std::string usageReport(std::string_view processorName, std::string_view outputName, std::uint32_t flashUsed,
                        std::uint32_t ramEnd);

}  // namespace vorn::chipmake
