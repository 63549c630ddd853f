/*
 * Loads the linked ELF, then writes the debug file and the hex file, reads the flash and RAM
 * figures, and writes the verbose debug file last when asked. The first failure stops the run with
 * its fatal reason. An allocation failure anywhere after loading becomes an "alloc mem" reason
 * that carries the ELF size.
 */
#include "process_image.h"

#include "debug_file.h"
#include "elf_image.h"
#include "intel_hex.h"
#include "path_names.h"
#include "platform/atomic_file.h"

#include <new>

namespace vorn::chipmake {

namespace {

std::uint32_t symbolValue(const ElfImage& image, std::string_view name) {
    long index = image.findSymbol(name);
    // Only the low 20 bits are kept, so 0x800066 gives 0x66. A missing symbol gives 0.
    return index < 0 ? 0 : image.symbols[static_cast<std::size_t>(index)].value & 0xFFFFF;
}

// The end of the used RAM: __bss_end, or, for a program without zero-initialised data (the
// linker then drops .bss with its symbols), the end of the initialised data.
std::uint32_t ramEndOf(const ElfImage& image) {
    // Presence is checked first, because symbolValue's 0 for a missing symbol cannot be told apart
    // from a real value of 0.
    if (image.findSymbol("__bss_end") >= 0) return symbolValue(image, "__bss_end");
    return symbolValue(image, "__data_end");
}

// Streams a file's pieces through a temporary file; the first failure is kept.
struct OutputFile {
    AtomicFileWriter writer;
    std::string path;
    AtomicWriteResult state;
    bool opened = false;

    explicit OutputFile(std::string p) : path(std::move(p)) {
        state = writer.open(path);
        opened = state.ok;
    }
    // The piece is cleared even after a failure, so the caller's buffer is emptied on every call
    // and never grows.
    void write(std::string& piece) {
        if (state.ok) state = writer.write(piece);
        piece.clear();
    }
    bool commit(ImageResult& result) {
        if (state.ok) state = writer.commit();
        if (state.ok) return true;
        // A failed open reports "open <path>"; any later failure reports the write error.
        result.fatal = opened ? "write <" + path + "> " + atomicWriteError(path, state) : "open <" + path + ">";
        return false;
    }
};

bool writeDebug(const ElfImage& image, bool verbose, const std::string& path, std::string text, std::string& console,
                ImageResult& result) {
    OutputFile file(path);
    // On a failed open, commit only turns the open failure into the reason.
    if (!file.opened) return file.commit(result);
    writeDebugFile(image, verbose, text, console, [&](std::string& piece) { file.write(piece); });
    file.write(text);
    return file.commit(result);
}

bool writeHex(const ElfImage& image, const std::string& path, ImageResult& result) {
    OutputFile file(path);
    if (!file.opened) return file.commit(result);
    // Pieces of a multiple of 16 bytes keep the records exactly as for the whole image.
    constexpr std::size_t kPiece = 16 * 1024;
    HexWriter hex;
    // Both parts share one writer, so .data continues at the address where .text ended.
    for (std::string_view part : {image.contents(image.text), image.contents(image.data)}) {
        for (std::size_t at = 0; at < part.size(); at += kPiece) {
            appendHexData(hex, part.substr(at, kPiece));
            file.write(hex.out);
        }
    }
    finishHex(hex);
    file.write(hex.out);
    return file.commit(result);
}

}  // namespace

ImageResult processImage(const std::string& outputName, bool verbose, std::string& console) {
    ImageResult result;
    std::string name = stripExtension(outputName);
    ElfImage image;
    result.fatal = loadElfImage(name + ".elf", image);
    if (!result.fatal.empty()) return result;

    std::string quiet;
    try {
        // The first debug pass is not verbose, and its console text goes to a local string that is
        // then dropped.
        if (!writeDebug(image, false, name + ".dbg", {}, quiet, result)) return result;
        if (!writeHex(image, name + ".hex", result)) return result;
        result.flashUsed = symbolValue(image, "__data_load_end");
        result.ramEnd = ramEndOf(image);
        if (verbose &&
            !writeDebug(image, true, name + "_vw.dbg", "#\tvim:tw=120:ts=4:ft=pobody:norl:nowrap\n", console, result))
            return result;
    } catch (const std::bad_alloc&) {
        // The reason uses the size of the loaded ELF bytes.
        result.fatal = "alloc mem " + name + ".elf  " + std::to_string(image.bytes.size());
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace vorn::chipmake
