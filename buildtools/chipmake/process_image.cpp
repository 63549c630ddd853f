#include "process_image.h"

#include "atomic_file.h"
#include "debug_file.h"
#include "elf_image.h"
#include "intel_hex.h"
#include "path_names.h"

namespace vorn::chipmake {

namespace {

std::uint32_t symbolValue(const ElfImage& image, std::string_view name) {
    long index = image.findSymbol(name);
    return index < 0 ? 0 : image.symbols[static_cast<std::size_t>(index)].value & 0xFFFFF;
}

// The end of the used RAM: __bss_end, or, for a program without zero-initialised data (the
// linker then drops .bss with its symbols), the end of the initialised data.
std::uint32_t ramEndOf(const ElfImage& image) {
    if (image.findSymbol("__bss_end") >= 0) return symbolValue(image, "__bss_end");
    return symbolValue(image, "__data_end");
}

bool write(const std::string& path, const std::string& contents, ImageResult& result) {
    std::string error;
    if (buildtools::writeFileAtomically(path, contents, error)) return true;
    result.fatal = "write <" + path + "> " + error;
    return false;
}

}  // namespace

ImageResult processImage(const std::string& outputName, bool verbose, std::string& console) {
    ImageResult result;
    std::string name = stripExtension(outputName);
    ElfImage image;
    result.fatal = loadElfImage(name + ".elf", image);
    if (!result.fatal.empty()) return result;

    std::string debug;
    std::string quiet;
    writeDebugFile(image, false, debug, quiet);
    if (!write(name + ".dbg", debug, result)) return result;

    std::string hex = intelHexImage(image.contents(image.text), image.contents(image.data));
    if (!write(name + ".hex", hex, result)) return result;

    result.flashUsed = symbolValue(image, "__data_load_end");
    result.ramEnd = ramEndOf(image);

    if (verbose) {
        std::string annotated = "#\tvim:tw=120:ts=4:ft=pobody:norl:nowrap\n";
        writeDebugFile(image, true, annotated, console);
        if (!write(name + "_vw.dbg", annotated, result)) return result;
    }
    result.ok = true;
    return result;
}

}  // namespace vorn::chipmake
