// chipmake's ELF and stabs reader with the debug-file writer and the hex image of the sections:
// any file as it is, or (to reach deep into the stabs) an image built around stab entries,
// strings and symbols taken from the input. A file is refused with a reason or read whole; the
// writer ends on any stabs and every line it writes is a whole line.
#include <cstdint>
#include <string>

#include "debug_file.h"
#include "elf_image.h"
#include "fuzz_support.h"
#include "intel_hex.h"
#include "test_elf_builder.h"

using namespace vorn::fuzz;
using namespace vorn::chipmake;

namespace {

const std::uint8_t kStabTypes[] = {0x00, 0x3C, 0xA2, 0xC0, 0xE0, 0x82, 0xC2, 0x20,
                                   0x24, 0x28, 0x40, 0xA0, 0x44, 0x64, 0x80, 0x84};
const char* const kSections[] = {".text", ".data", ".bss", ""};

std::string builtImage(FuzzInput& in) {
    testing::TestElf elf;
    const std::uint8_t shape = in.byte();
    elf.text = std::string(in.range(0, 64) * 2, '\x5A');
    elf.data = in.text(16);
    elf.bssSize = in.range(0, 64);
    if (shape & 1) elf.omit.insert(".stabstr");
    if (shape & 2) elf.omit.insert(".symtab");
    if (shape & 4) elf.omit.insert(".data");
    const int symbols = static_cast<int>(in.range(0, 8));
    for (int i = 0; i < symbols; ++i) {
        const char* section = kSections[in.byte() % 4];
        const std::uint32_t value = in.u32();
        elf.addSymbol(in.line(64), value, section);
    }
    while (!in.empty()) {
        const std::uint8_t pick = in.byte();
        const std::uint8_t type = pick < 0xF0 ? kStabTypes[pick % sizeof kStabTypes] : in.byte();
        const std::uint8_t other = in.byte();
        const std::uint16_t description = in.u16();
        const std::uint32_t value = in.u32();
        elf.addStab(type, other, description, value, in.line(300));
    }
    return elf.build();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    const std::string bytes = (mode & 1) ? builtImage(in) : in.rest();

    ElfImage image;
    const std::string error = parseElfImage("fuzz.elf", bytes, image);
    if (!error.empty()) return 0;
    for (int section : {image.text, image.data, image.stab, image.stabstr, image.symtab, image.strtab}) {
        if (section == kNoSection) continue;
        const ElfSection& s = image.sections.at(static_cast<std::size_t>(section));
        if (!image.contents(section).empty()) FUZZ_CHECK(static_cast<std::uint64_t>(s.offset) + s.size <= bytes.size());
    }

    std::string out, console;
    std::size_t flushed = 0;
    const TextFlush flush = [&](std::string& piece) {
        flushed += piece.size();
        piece.clear();
    };
    writeDebugFile(image, (mode & 2) != 0, out, console, (mode & 4) ? flush : TextFlush{});
    FUZZ_CHECK(out.empty() || out.back() == '\n');

    const std::string hex = intelHexImage(image.contents(image.text), image.contents(image.data));
    FUZZ_CHECK(hex.size() >= 12 && hex.compare(hex.size() - 12, 12, ":00000001FF\n") == 0);
    return 0;
}
