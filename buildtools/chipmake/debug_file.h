// The board debugger's symbol and line file, written from a linked image's stabs and symbol
// table.
//
// The stabs are walked in order: source-file entries set the current file, function entries
// open and close function records, line entries become "line" records (each code address
// keeps the first line seen for it, separately for C and assembler lines), global and static
// entries become "def" records with their type text, register and parameter entries become
// "local" records of the open function, and local-symbol entries define types (stab_types).
// Then every symbol the stabs did not describe is written after the symbol-table marker.
// The verbose form adds trace lines, shows warnings and ends with dumps of the types,
// variables, functions and symbols; it leaves the line records out.
#pragma once

#include "elf_image.h"
#include "stab_types.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn::chipmake {

struct VariableRecord {
    std::string name;        // at most 30 characters
    std::int64_t value = 0;  // address, or register or stack offset for locals
    int type = -1;           // type node, -1 for none
    std::string typeText;    // whole: a cut text would show a wrong element count
    bool inFlash = false;
};

struct FunctionRecord {
    std::string name;  // at most 30 characters
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool ended = false;
    std::vector<VariableRecord> locals;
};

inline constexpr std::uint32_t kLineTableSize = 100000;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// A line table: the first line number seen at each code address, 0 for none. Zeroed lazily
// by the system, so only the pages of addresses in use are touched.
using LineTable = std::unique_ptr<std::uint16_t[], FreeDeleter>;

// Receives the debug file's text in pieces of about 64 KiB (and clears what it took); without
// one the whole text collects in `out`.
using TextFlush = std::function<void(std::string&)>;

struct DebugWalk {
    const ElfImage* image = nullptr;
    bool verbose = false;
    std::string* out = nullptr;      // the debug file's text
    std::string* console = nullptr;  // warnings shown in verbose mode

    TypeTable types;
    std::vector<VariableRecord> globals;
    std::vector<FunctionRecord> functions;
    int currentFunction = -1;
    std::vector<bool> described;  // per symbol: the stabs described it
    LineTable cLines, asmLines;
    int lineKind = -1;  // "other" byte of the last line entry; -1 before the first
    std::string currentFile;
    std::string lastFileRecord;
    bool inUnit = false;
};

// Writes the whole debug file (non-verbose) or the annotated one (verbose) into `out`, handing
// full pieces to `flush` when one is given; verbose warnings also go to `console`. Returns the
// walk's final state for inspection (its type names are views into the image).
DebugWalk writeDebugFile(const ElfImage& image, bool verbose, std::string& out, std::string& console,
                         const TextFlush& flush = {});

}  // namespace vorn::chipmake
