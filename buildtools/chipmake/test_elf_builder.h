// Test support: builds small linked-looking AVR ELF images by hand (sections, symbols and
// stabs) so the reader can be tested on exact, minimal and deliberately broken inputs.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vorn::chipmake::testing {

// Collects section contents through the builder calls and lays them out only in build(), which is
// const, so the same object can build several images.
struct TestElf {
    // Defaults give even a minimal image non-empty .text and a sized .bss.
    std::string text = std::string(4, '\0');
    std::string data;
    std::uint32_t bssSize = 4;
    std::set<std::string> omit;  // section names to leave out

    std::string stab;
    // Offset 0 of stabstr is the empty string, which stabs with an empty str point at.
    std::string stabstr = std::string(1, '\0');
    // Sixteen zero bytes form the reserved null symbol that precedes real entries in an ELF32
    // symbol table.
    std::string symtab = std::string(16, '\0');
    std::string strtab = std::string(1, '\0');
    // Records where a symbol entry starts and which section it names; the index is only known
    // after build() drops omitted sections.
    struct PendingSymbol {
        std::size_t at;
        std::string section;
    };
    std::vector<PendingSymbol> pending;

    // Little-endian writers used for every multi-byte field.
    static void put16(std::string& s, std::uint32_t v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    static void put32(std::string& s, std::uint32_t v) {
        put16(s, v & 0xFFFF);
        put16(s, v >> 16);
    }

    // Appends one 12-byte entry (string offset, type, other, desc, value); an empty str shares
    // offset 0 instead of adding a string.
    TestElf& addStab(std::uint8_t type, std::uint8_t other, std::uint16_t desc, std::uint32_t value,
                     const std::string& str) {
        std::uint32_t offset = 0;
        if (!str.empty()) {
            offset = static_cast<std::uint32_t>(stabstr.size());
            stabstr += str;
            stabstr.push_back('\0');
        }
        put32(stab, offset);
        stab.push_back(static_cast<char>(type));
        stab.push_back(static_cast<char>(other));
        put16(stab, desc);
        put32(stab, value);
        return *this;
    }

    // `section` is ".text", ".data", ".bss" or "" for an absolute symbol.
    TestElf& addSymbol(const std::string& name, std::uint32_t value, const std::string& section) {
        // Writes a 16-byte ELF32 symbol with size 0 and a zero section index, which build()
        // patches at offset 14.
        std::uint32_t offset = static_cast<std::uint32_t>(strtab.size());
        strtab += name;
        strtab.push_back('\0');
        pending.push_back({symtab.size(), section});
        put32(symtab, offset);
        put32(symtab, value);
        put32(symtab, 0);
        symtab.push_back(static_cast<char>(0x10));
        symtab.push_back(0);
        put16(symtab, 0);
        return *this;
    }

    std::string build() const {
        struct Section {
            std::string name;
            std::uint32_t type, flags, address;
            std::string bytes;
            std::uint32_t size;
        };
        std::vector<Section> sections{
            {".text", 1, 6, 0, text, static_cast<std::uint32_t>(text.size())},
            {".data", 1, 3, 0x800060, data, static_cast<std::uint32_t>(data.size())},
            {".bss", 8, 3, 0x800060 + static_cast<std::uint32_t>(data.size()), {}, bssSize},
            {".stab", 1, 0, 0, stab, static_cast<std::uint32_t>(stab.size())},
            {".stabstr", 3, 0, 0, stabstr, static_cast<std::uint32_t>(stabstr.size())},
            {".symtab", 2, 0, 0, symtab, static_cast<std::uint32_t>(symtab.size())},
            {".strtab", 3, 0, 0, strtab, static_cast<std::uint32_t>(strtab.size())},
        };
        // Omitted sections disappear before any index or offset is computed, so later section
        // numbers shift down.
        std::erase_if(sections, [&](const Section& s) { return omit.count(s.name) != 0; });
        std::string shstrtab(1, '\0');
        std::vector<std::uint32_t> nameOffsets;
        // The name table is appended last and lists itself, so its own name goes in before its
        // bytes are set.
        sections.push_back({".shstrtab", 3, 0, 0, {}, 0});
        for (const Section& s : sections) {
            nameOffsets.push_back(static_cast<std::uint32_t>(shstrtab.size()));
            shstrtab += s.name;
            shstrtab.push_back('\0');
        }
        sections.back().bytes = shstrtab;
        sections.back().size = static_cast<std::uint32_t>(shstrtab.size());

        // Indices start at 1 because the null header is index 0; an omitted section or "" yields
        // the absolute index.
        auto indexOf = [&](const std::string& name) -> std::uint16_t {
            for (std::size_t i = 0; i < sections.size(); ++i)
                if (sections[i].name == name) return static_cast<std::uint16_t>(i + 1);
            return 0xFFF1;  // absolute
        };
        // Patches a copy so symtab stays unchanged for later builds.
        std::string symbols = symtab;
        for (const PendingSymbol& p : pending) {
            std::uint16_t index = indexOf(p.section);
            symbols[p.at + 14] = static_cast<char>(index & 0xFF);
            symbols[p.at + 15] = static_cast<char>(index >> 8);
        }
        for (Section& s : sections)
            if (s.name == ".symtab") s.bytes = symbols;

        // Reserves 52 bytes for the ELF header, written last once shoff is known.
        std::string file(52, '\0');
        std::vector<std::uint32_t> offsets;
        for (const Section& s : sections) {
            offsets.push_back(static_cast<std::uint32_t>(file.size()));
            file += s.bytes;
        }
        while (file.size() % 4) file.push_back('\0');
        std::uint32_t shoff = static_cast<std::uint32_t>(file.size());
        // The all-zero header for section index 0.
        file += std::string(40, '\0');  // null header
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const Section& s = sections[i];
            std::string h;
            put32(h, nameOffsets[i]);
            put32(h, s.type);
            put32(h, s.flags);
            put32(h, s.address);
            put32(h, offsets[i]);
            put32(h, s.size);
            // The last four fields (link, info, alignment, entry size) stay 0.
            put32(h, 0);
            put32(h, 0);
            put32(h, 0);
            put32(h, 0);
            file += h;
        }
        std::string header("\x7f"
                           "ELF\x01\x01\x01",
                           7);
        header.resize(16, '\0');
        put16(header, 2);   // executable
        put16(header, 83);  // AVR
        put32(header, 1);   // version
        put32(header, 0);   // entry
        put32(header, 0);   // program headers
        put32(header, shoff);
        put32(header, 0);  // flags
        put16(header, 52);
        put16(header, 0);
        put16(header, 0);
        put16(header, 40);
        // The count includes the null header; the name-table index is sections.size() because
        // .shstrtab was pushed last.
        put16(header, static_cast<std::uint32_t>(sections.size() + 1));
        put16(header, static_cast<std::uint32_t>(sections.size()));  // .shstrtab is last
        // The header is exactly 52 bytes at this point, so it replaces the reserved space in
        // place.
        file.replace(0, 52, header);
        return file;
    }
};

}  // namespace vorn::chipmake::testing
