// The link step's image processing: loads "<name>.elf", writes "<name>.dbg" and "<name>.hex"
// (and "<name>_vw.dbg" when verbose), and returns the flash used and the RAM end for the
// usage report. Every file is written whole through a temporary file.
#pragma once

#include <cstdint>
#include <string>

namespace vorn::chipmake {

struct ImageResult {
    bool ok = false;
    std::string fatal;            // reason after "fatal error " when !ok
    std::uint32_t flashUsed = 0;  // __data_load_end, low 20 bits
    std::uint32_t ramEnd = 0;     // __bss_end (else __data_end), low 20 bits
};

// `outputName` may carry an extension, which is removed. Verbose warnings go to `console`.
ImageResult processImage(const std::string& outputName, bool verbose, std::string& console);

}  // namespace vorn::chipmake
