// A linked AVR ELF32 image held in memory, with every header, section and symbol checked
// against the file's bounds when it is loaded. The debug-file writer and the hex writer read
// sections and symbols only through this module, so a truncated or hostile file is refused
// with a reason here instead of being read past its end later.
#pragma once

#include "mapped_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorn::chipmake {

struct ElfSection {
    std::string_view name;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    std::uint32_t address = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

struct ElfSymbol {
    std::string_view name;
    std::uint32_t value = 0;
    std::uint32_t size = 0;
    std::uint8_t info = 0;
    std::uint8_t other = 0;
    std::uint16_t sectionIndex = 0;
};

// One 12-byte entry of ".stab".
struct StabEntry {
    std::uint32_t stringOffset = 0;
    std::uint8_t type = 0;
    std::uint8_t other = 0;
    std::uint16_t description = 0;
    std::uint32_t value = 0;
};

inline constexpr int kNoSection = -1;

struct ElfImage {
    ElfImage() = default;
    ElfImage(const ElfImage&) = delete;  // names are views into `bytes`
    ElfImage& operator=(const ElfImage&) = delete;

    std::string path;
    std::string_view bytes;                          // the whole file, in one of:
    std::string ownedBytes;                          //  - a copy handed to parseElfImage
    std::unique_ptr<buildtools::MappedFile> mapped;  //  - the file mapped by loadElfImage
    std::vector<ElfSection> sections;                // by header index
    int text = kNoSection, data = kNoSection, bss = kNoSection, stab = kNoSection, stabstr = kNoSection,
        shstrtab = kNoSection, symtab = kNoSection, strtab = kNoSection;
    std::vector<ElfSymbol> symbols;
    std::unordered_map<std::string_view, std::size_t> firstSymbolByName;

    // Contents of a section that was checked to lie inside the file (empty for none).
    std::string_view contents(int section) const;
    std::size_t stabCount() const;
    StabEntry stabAt(std::size_t index) const;
    // Index of the first symbol of that name, or -1.
    long findSymbol(std::string_view name) const;
};

// Parses `bytes` (the file named `path`). Returns an empty string on success, otherwise the
// reason for the fatal error (the text that follows "fatal error ").
std::string parseElfImage(std::string path, std::string bytes, ElfImage& image);

// Reads the file and parses it; the same result convention.
std::string loadElfImage(const std::string& path, ElfImage& image);

}  // namespace vorn::chipmake
