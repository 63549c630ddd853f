/*
 * Reads an ELF32 little-endian image, either from bytes it takes over or from a mapped file, into
 * an index of sections and symbols. Both entry points reset the image, point bytes at the data and
 * call indexImage. indexImage checks the header, reads section headers and names, and finds
 * sections by name. It then checks that each needed section lies inside the file and reads the
 * symbol table. stabAt later reads entries from bytes relying on those checks.
 */
#include "elf_image.h"

#include <array>
#include <cstring>

namespace vorn::chipmake {

namespace {

// Sizes of an ELF32 section header, symbol entry and stab entry; kNoBits is the section type that
// occupies no file bytes.
constexpr std::uint32_t kSectionHeaderSize = 40;
constexpr std::uint32_t kSymbolSize = 16;
constexpr std::uint32_t kStabSize = 12;
constexpr std::uint32_t kNoBits = 8;

// No bounds check: callers read only from ranges indexImage has checked.
std::uint16_t le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

std::uint32_t le32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}

bool insideFile(const ElfImage& image, const ElfSection& s) {
    // Summed in 64 bits so a huge offset plus size cannot wrap around and pass.
    return static_cast<std::uint64_t>(s.offset) + s.size <= image.bytes.size();
}

// A string at `offset` of a string section; it ends at its NUL or at the end of the section.
bool stringAt(std::string_view section, std::uint32_t offset, std::string_view& out) {
    // An offset equal to the section size counts as outside.
    if (offset >= section.size()) return false;
    std::string_view rest = section.substr(offset);
    std::size_t end = rest.find('\0');
    out = end == std::string_view::npos ? rest : rest.substr(0, end);
    return true;
}

}  // namespace

std::string_view ElfImage::contents(int section) const {
    // Index 0 and below, indices past the end and sections with no file bytes all give an empty
    // view.
    if (section <= 0 || static_cast<std::size_t>(section) >= sections.size()) return {};
    const ElfSection& s = sections[static_cast<std::size_t>(section)];
    if (s.type == kNoBits) return {};
    return bytes.substr(s.offset, s.size);
}

// The division would drop a partial entry, though indexImage rejects a .stab whose size is not a
// multiple of 12.
std::size_t ElfImage::stabCount() const { return contents(stab).size() / kStabSize; }

// index must be below stabCount(). The entry holds the string offset at byte 0, the type and other
// bytes at 4 and 5, the description at 6 and the value at 8.
StabEntry ElfImage::stabAt(std::size_t index) const {
    std::size_t at = sections[static_cast<std::size_t>(stab)].offset + index * kStabSize;
    StabEntry e;
    e.stringOffset = le32(bytes, at);
    e.type = static_cast<std::uint8_t>(bytes[at + 4]);
    e.other = static_cast<std::uint8_t>(bytes[at + 5]);
    e.description = le16(bytes, at + 6);
    e.value = le32(bytes, at + 8);
    return e;
}

// Index of the first symbol with that name, or -1.
long ElfImage::findSymbol(std::string_view name) const {
    auto it = firstSymbolByName.find(name);
    return it == firstSymbolByName.end() ? -1 : static_cast<long>(it->second);
}

namespace {

// Clears everything first so a failed parse leaves no indices from an earlier image.
void reset(ElfImage& image) {
    image.bytes = {};
    image.ownedBytes.clear();
    image.mapped.reset();
    image.sections.clear();
    image.text = image.data = image.bss = image.stab = image.stabstr = image.shstrtab = image.symtab = image.strtab =
        kNoSection;
    image.symbols.clear();
    image.firstSymbolByName.clear();
}

// Indexes the sections and symbols of image.bytes.
std::string indexImage(ElfImage& image) {
    std::string_view b = image.bytes;
    const std::string& name = image.path;

    // 52 bytes is the ELF32 header size; bytes 4 and 5 must mark the 32-bit class and
    // little-endian data.
    if (b.size() < 52 ||
        std::memcmp(b.data(),
                    "\x7f"
                    "ELF",
                    4) != 0 ||
        b[4] != 1 || b[5] != 1)
        return "not an ELF32 little-endian file <" + name + ">";

    // Section header offset, count and name-table index from their fixed header positions.
    std::uint32_t shoff = le32(b, 32);
    std::uint32_t shnum = le16(b, 48);
    std::uint32_t shstrndx = le16(b, 50);
    // Checked in 64 bits; every later read of a section header lies within this range.
    if (static_cast<std::uint64_t>(shoff) + static_cast<std::uint64_t>(shnum) * kSectionHeaderSize > b.size())
        return "section headers outside the file <" + name + ">";
    // With no sections at all, .text is reported missing.
    if (shnum == 0) return "missing section " + name + " .text";
    if (shstrndx == 0 || shstrndx >= shnum)
        return "section-name index " + std::to_string(shstrndx) + " out of range <" + name + ">";

    image.sections.resize(shnum);
    for (std::uint32_t i = 0; i < shnum; ++i) {
        std::size_t at = shoff + static_cast<std::size_t>(i) * kSectionHeaderSize;
        ElfSection& s = image.sections[i];
        s.type = le32(b, at + 4);
        s.flags = le32(b, at + 8);
        s.address = le32(b, at + 12);
        s.offset = le32(b, at + 16);
        s.size = le32(b, at + 20);
    }
    const ElfSection& names = image.sections[shstrndx];
    if (names.type == kNoBits || !insideFile(image, names)) return "section-name table outside the file <" + name + ">";
    std::string_view nameTable = b.substr(names.offset, names.size);
    // Index 0 is the null section; sections of type 0 keep an empty name.
    for (std::uint32_t i = 1; i < shnum; ++i) {
        ElfSection& s = image.sections[i];
        if (s.type == 0) continue;
        std::uint32_t nameOffset = le32(b, shoff + static_cast<std::size_t>(i) * kSectionHeaderSize);
        if (!stringAt(nameTable, nameOffset, s.name))
            return "section " + std::to_string(i) + " name offset " + std::to_string(nameOffset) +
                   " outside the section-name table <" + name + ">";
    }

    struct Required {
        const char* name;
        int ElfImage::*slot;
        bool optional;  // a program without zero-initialised data has no .bss
    };
    const std::array<Required, 8> required{{
        {".text", &ElfImage::text, false},
        {".data", &ElfImage::data, false},
        {".bss", &ElfImage::bss, true},
        {".stab", &ElfImage::stab, false},
        {".stabstr", &ElfImage::stabstr, false},
        {".shstrtab", &ElfImage::shstrtab, false},
        {".symtab", &ElfImage::symtab, false},
        {".strtab", &ElfImage::strtab, false},
    }};
    // If two sections share a name, the later index wins.
    for (std::uint32_t i = 1; i < shnum; ++i) {
        const ElfSection& s = image.sections[i];
        if (s.type == 0) continue;
        for (const Required& r : required)
            if (s.name == r.name) image.*r.slot = static_cast<int>(i);
    }
    for (const Required& r : required) {
        int index = image.*r.slot;
        if (index == kNoSection) {
            if (r.optional) continue;
            return "missing section " + name + " " + r.name;
        }
        const ElfSection& s = image.sections[static_cast<std::size_t>(index)];
        if (r.slot == &ElfImage::bss) continue;  // no contents are read from .bss
        // .data may occupy no file bytes; every other required section except .bss must have
        // contents inside the file.
        if (s.type == kNoBits && r.slot != &ElfImage::data)
            return "section " + std::string(r.name) + " has no contents <" + name + ">";
        if (s.type != kNoBits && !insideFile(image, s))
            return "section " + std::string(r.name) + " outside the file <" + name + ">";
    }
    if (image.contents(image.stab).size() % kStabSize != 0)
        return "section .stab size " + std::to_string(image.contents(image.stab).size()) +
               " is not a multiple of 12 <" + name + ">";
    std::string_view symtab = image.contents(image.symtab);
    if (symtab.size() % kSymbolSize != 0)
        return "section .symtab size " + std::to_string(symtab.size()) + " is not a multiple of 16 <" + name + ">";

    std::string_view strtab = image.contents(image.strtab);
    std::size_t count = symtab.size() / kSymbolSize;
    image.symbols.resize(count);
    image.firstSymbolByName.reserve(count);
    // symtab passed the inside-file check, so each entry read below is in range.
    std::size_t base = image.sections[static_cast<std::size_t>(image.symtab)].offset;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = base + i * kSymbolSize;
        ElfSymbol& sym = image.symbols[i];
        std::uint32_t nameOffset = le32(b, at);
        sym.value = le32(b, at + 4);
        sym.size = le32(b, at + 8);
        sym.info = static_cast<std::uint8_t>(b[at + 12]);
        sym.other = static_cast<std::uint8_t>(b[at + 13]);
        sym.sectionIndex = le16(b, at + 14);
        // Name offset 0 leaves the symbol unnamed, and unnamed symbols are not indexed by name.
        if (nameOffset != 0 && !stringAt(strtab, nameOffset, sym.name))
            return "symbol " + std::to_string(i) + " name offset " + std::to_string(nameOffset) + " outside .strtab <" +
                   name + ">";
        // emplace keeps the first index for a repeated name, which findSymbol returns.
        if (!sym.name.empty()) image.firstSymbolByName.emplace(sym.name, i);
    }
    return {};
}

}  // namespace

std::string parseElfImage(std::string path, std::string bytes, ElfImage& image) {
    reset(image);
    image.path = std::move(path);
    image.ownedBytes = std::move(bytes);
    // bytes views ownedBytes, so the image holds what it indexes.
    image.bytes = image.ownedBytes;
    return indexImage(image);
}

std::string loadElfImage(const std::string& path, ElfImage& image) {
    reset(image);
    image.path = path;
    auto mapped = std::make_unique<buildtools::MappedFile>();
    std::string error;
    // The mapping's own error text is not passed on.
    if (!mapped->open(path, error)) return "open <" + path + ">";
    image.mapped = std::move(mapped);
    // bytes views the mapping, which the image keeps alive in mapped.
    image.bytes = image.mapped->data();
    return indexImage(image);
}

}  // namespace vorn::chipmake
