/*
 * Looks processors up by name in a fixed table and formats the line printed after a link. With a
 * known processor and nonzero flash it adds percentages, the remaining stack and overflow
 * warnings; otherwise it prints plain byte counts.
 */
#include "usage_report.h"

#include <array>
#include <cctype>

namespace vorn::chipmake {

namespace {

// Fields follow Processor's declaration order; ramStart is subtracted from the linked end of RAM.
constexpr std::array<Processor, 5> kProcessors{{
    {"Atmega8", 8, 1, 0x60, 50, 32, 512, 19},
    {"Atmega16", 16, 1, 0x60, 50, 64, 512, 21},
    {"Atmega32", 32, 2, 0x60, 50, 64, 1024, 21},
    {"Atmega64", 64, 4, 0x100, 100, 128, 2048, 35},
    {"Atmega128", 128, 4, 0x100, 100, 128, 4096, 35},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

const Processor* findProcessor(std::string_view name) {
    for (const Processor& p : kProcessors)
        if (equalsIgnoringCase(p.name, name)) return &p;
    return nullptr;
}

std::string usageReport(std::string_view processorName, std::string_view outputName, std::uint32_t flashUsed,
                        std::uint32_t ramEnd) {
    const Processor* p = findProcessor(processorName);
    // RAM use counts from ramStart; an unknown processor subtracts 0, and an end below the start
    // reports 0.
    long long ramUsed = static_cast<long long>(ramEnd) - (p ? p->ramStart : 0);
    if (ramUsed < 0) ramUsed = 0;
    std::string out(processorName);
    out += ' ';
    out += outputName;
    long long flash = flashUsed;
    if (p && flash > 0) {
        // Percentages round to nearest: the Atmega8 gives 7168 usable bytes, so 3584 bytes of
        // flash print 50%.
        long long usable = p->flashKiB * 1024LL - 1024;
        long long ram = p->ramKiB * 1024LL;
        long long stack = ram - ramUsed;
        out += ": flash: " + std::to_string(flash) + " (" + std::to_string((flash * 100 + usable / 2) / usable) +
               "%) ram: " + std::to_string(ramUsed) + " (" + std::to_string((ramUsed * 100 + ram / 2) / ram) +
               "%) stack: " + std::to_string(stack) + "\n";
        // Error lines start with E and warnings with W; a positive stack at or below minimumStack
        // only warns.
        if (usable < flash) out += "E!!! flash overflow !!!\n";
        if (stack <= 0) out += "E!!! ram overflow !!!\n";
        else if (stack <= p->minimumStack)
            out += "W!!! little stack !!!\n";
    } else {
        out += ": bytes flash: " + std::to_string(flash) + " ram: " + std::to_string(ramUsed) + "\n";
    }
    return out;
}

}  // namespace vorn::chipmake
