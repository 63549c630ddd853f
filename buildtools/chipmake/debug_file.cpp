/*
 * Walks the stab debug entries of an ElfImage and writes text records such as "func",
 * "functionend", "file", "line", "def" and "local" into out. It also fills the returned DebugWalk
 * with functions, globals, locals, the type table and two line tables. writeDebugFile sets up the
 * walk, traces the ELF header in verbose mode, sends each stab to a handler by its type, then
 * lists symbols no stab described. In verbose mode it finishes with dumps of types, variables and
 * the symbol table. Walker only holds references to that state; out is handed to the flush
 * callback once it holds 64 KiB.
 */
#include "debug_file.h"

#include "text_format.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>

namespace vorn::chipmake {

namespace {

// Limits how much of a stab string, before its first colon, is taken as a name.
constexpr std::size_t kMaxStabName = 97;

// printf-style formatting for the verbose trace lines (constant formats only).
__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...) {
    // A copy of the argument list is formatted first, because vsnprintf consumes it; output under
    // 256 bytes needs just that one pass.
    va_list args;
    va_start(args, fmt);
    char small[256];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    std::string result;
    // A formatting error gives an empty string.
    if (n < 0) {
        va_end(args);
        return result;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        result.assign(small, static_cast<std::size_t>(n));
    } else {
        // Longer output is formatted again into a string sized n + 1 for the terminator, then
        // trimmed to n.
        result.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(result.data(), result.size(), fmt, args);
        result.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return result;
}

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }

constexpr std::size_t kFlushSize = 1 << 16;

struct Walker {
    DebugWalk& w;
    const ElfImage& image;
    std::string& out;
    const TextFlush& flush;

    // Every record ends in a newline; with a callback set, the whole accumulated text goes to it
    // each time the size check passes.
    void record(std::string_view line) {
        out += line;
        out += '\n';
        if (flush && out.size() >= kFlushSize) flush(out);
    }

    void trace(std::string line) {
        if (!w.verbose) return;
        // Backslashes from index 10 on become forward slashes, so the leading backslash of the
        // "\gXXXX" marker lines survives.
        for (std::size_t i = 10; i < line.size(); ++i)
            if (line[i] == '\\') line[i] = '/';
        record(line);
    }

    // Warnings appear only in verbose mode. They go to both console and out, but bypass record's
    // flush check.
    void warn(const std::string& text) {
        if (!w.verbose) return;
        *w.console += "warning " + text + "\n";
        out += "warning " + text + "\n";
    }

    WarningSink sink() {
        // The sink captures this, so it may only be used while this Walker exists.
        return [this](const std::string& text) { warn(text); };
    }

    void headerTrace() {
        std::string_view b = image.bytes;
        std::string ident;
        // The ident is read up to 16 bytes, stopping at the first NUL.
        for (std::size_t i = 0; i < 16 && b[i] != '\0'; ++i) ident += b[i];
        // Reads a little-endian 16-bit value; the version is joined from two halves at offsets 20
        // and 22.
        auto u16 = [&](std::size_t at) {
            return static_cast<unsigned>(static_cast<unsigned char>(b[at]) |
                                         (static_cast<unsigned char>(b[at + 1]) << 8));
        };
        unsigned version = u16(20) | (u16(22) << 16);
        trace(format("e_ident= %s type=%u mach=%u vers=%u", ident.c_str(), u16(16), u16(18), version));
        // Section 0 and any section of type 0 are skipped.
        for (std::size_t i = 1; i < image.sections.size(); ++i) {
            const ElfSection& s = image.sections[i];
            if (s.type == 0) continue;
            std::string name(s.name);
            trace(format("SEC%2zu %-10s typ=%2u fl=0x%04x off=0x%04x, sz=0x%04x addr=0x%04x", i, name.c_str(), s.type,
                         s.flags, s.offset, s.size, s.address));
        }
    }

    std::string_view stabString(const StabEntry& e) {
        std::string_view strings = image.contents(image.stabstr);
        // An offset past the string section warns and yields an empty string; otherwise the string
        // runs to the next NUL or the section's end.
        if (e.stringOffset >= strings.size()) {
            warn(format("reading string section off %u > %zu", e.stringOffset, strings.size()));
            return {};
        }
        std::string_view rest = strings.substr(e.stringOffset);
        return rest.substr(0, rest.find('\0'));
    }

    void markDescribed(std::string_view name) {
        long index = image.findSymbol(name);
        // Marked symbols are left out of symbolTablePart.
        if (index >= 0) w.described[static_cast<std::size_t>(index)] = true;
    }

    void sourceFile(std::string_view whole, std::string_view name, std::string_view descriptor) {
        // An empty string closes the current unit; the first non-empty one after it opens a new
        // unit in the type table.
        if (whole.empty()) {
            w.inUnit = false;
        } else if (!w.inUnit) {
            beginUnit(w.types);
            w.inUnit = true;
        }
        // Only a bare name, with nothing after a colon, becomes the current file.
        if (!name.empty() && descriptor.empty()) w.currentFile = std::string(name);
    }

    void function(std::string_view name, const StabEntry& e) {
        // A named entry opens a function with start and end both at its value and makes it the
        // current one.
        if (!name.empty()) {
            std::string line = "func ";
            line += name;
            line += ' ';
            appendHex(line, e.value, 4, true);
            line += " fI";
            record(line);
            FunctionRecord f;
            f.name = cut(name, kMaxRecordName);
            f.start = f.end = e.value;
            w.functions.push_back(std::move(f));
            w.currentFunction = static_cast<int>(w.functions.size()) - 1;
            markDescribed(name);
            return;
        }
        // An unnamed entry closes the current function. It warns instead if no function exists yet
        // or the current one is already closed.
        if (w.currentFunction < 0) {
            warn("fctend before 1. fct");
            return;
        }
        FunctionRecord& f = w.functions[static_cast<std::size_t>(w.currentFunction)];
        if (f.ended) {
            warn("fct " + f.name + " 2. fctend");
            return;
        }
        // The value is a length from the start: start 0x100 and value 0x20 give an end of 0x120.
        std::uint32_t end = f.start + e.value;
        std::string line = "functionend ";
        appendHex(line, end, 4, true);
        record(line);
        f.end = end;
        f.ended = true;
    }

    void line(const StabEntry& e) {
        int lineNumber = e.description;
        std::uint32_t address = e.value;
        // A current file of two characters or fewer counts as no file at all.
        if (w.currentFile.size() <= 2) {
            warn(format("lineno %d without sourcefile", lineNumber));
            return;
        }
        // The file as the record names it: assembler lines refer to the ".s" file.
        const std::string& file = w.currentFile;
        // For assembler lines (other == 0), the file's last character becomes 's', so "main.c" is
        // recorded as "main.s".
        char last = e.other == 0 ? 's' : file.back();
        const std::string& written = w.lastFileRecord;
        // Equal sizes and equal text except the last character, plus a matching chosen last
        // character, mean the last "file" record already names this file.
        bool sameFile = written.size() == file.size() && written.back() == last &&
                        written.compare(0, written.size() - 1, file, 0, file.size() - 1) == 0;
        // A new record whenever the kind of line or the source file changes.
        if (e.other != w.lineKind || !sameFile) {
            w.lastFileRecord = file;
            w.lastFileRecord.back() = last;
            record("file " + w.lastFileRecord);
            w.lineKind = e.other;
        }
        // Only addresses below kLineTableSize are tabled, in cLines or asmLines by kind. Zero
        // marks an empty slot, so the first line number for an address wins; a different one warns
        // and writes no record.
        if (address < kLineTableSize) {
            std::uint16_t& slot = (e.other != 0 ? w.cLines : w.asmLines)[address];
            if (slot == 0) {
                slot = static_cast<std::uint16_t>(lineNumber);
            } else if (slot != lineNumber) {
                warn(format("lineno %04X %s:%d already defined at %d", address, w.currentFile.c_str(), lineNumber,
                            slot));
                return;
            }
        }
        // "line" records are written only outside verbose mode.
        if (w.verbose) return;
        std::string text = "line ";
        appendDec(text, lineNumber);
        text += ' ';
        appendHex(text, address, 4, true);
        text += " t";
        record(text);
    }

    void global(std::string_view name, std::string_view descriptor, bool fromSymbolTable, std::uint32_t value) {
        bool inFlash = false;
        std::uint32_t address = value;
        // Stabs from the symbol table take their address and flash flag from the matching ELF
        // symbol and mark it described; the others use the stab's own value.
        if (fromSymbolTable) {
            long index = image.findSymbol(name);
            if (index < 0) {
                warn("not found in .symtab: " + std::string(name));
                return;
            }
            const ElfSymbol& sym = image.symbols[static_cast<std::size_t>(index)];
            w.described[static_cast<std::size_t>(index)] = true;
            address = sym.value;
            inFlash = image.text != kNoSection && sym.sectionIndex == image.text;
        }
        auto notRecognized = [&] {
            warn("global not recognized: " + std::string(name) + " : " + std::string(descriptor));
        };
        // The descriptor must start with 'G' or 'V'; the type is parsed from position 1.
        if (descriptor.empty() || (descriptor[0] != 'G' && descriptor[0] != 'V')) {
            notRecognized();
            return;
        }
        Cursor c{descriptor, 1};
        int type = parseType(w.types, c, name, sink());
        if (type < 0) {
            notRecognized();
            return;
        }
        VariableRecord v = variable(name, address, type, inFlash);
        std::string text = "def ";
        text += name;
        text += ' ';
        // Only the low 17 bits are written: 0x800100 becomes 0x00100.
        appendHex(text, address & 0x1FFFF, 4, false);
        text += ' ';
        text += v.typeText;
        record(text);
        w.globals.push_back(std::move(v));
        // Text left after the type only warns, because the record is already written and kept.
        if (!c.atEnd()) notRecognized();
    }

    // A variable whose type was parsed: the type kept in the table, the name cut to a record's length.
    VariableRecord variable(std::string_view name, std::int64_t value, int type, bool inFlash) {
        type = keepType(w.types, type);
        VariableRecord v;
        v.name = cut(name, kMaxRecordName);
        v.value = value;
        v.type = type;
        v.typeText = typeText(w.types.nodes[static_cast<std::size_t>(type)], inFlash);
        v.inFlash = inFlash;
        return v;
    }

    void local(std::string_view name, std::string_view descriptor, const StabEntry& e) {
        // A leading 'P', 'p' or 'r' is offered to matchText in that order before the type is
        // parsed.
        Cursor c{descriptor};
        matchText(c, "P");
        matchText(c, "p");
        matchText(c, "r");
        auto notRecognized = [&] {
            warn("local not recognized: " + std::string(name) + " : " + std::string(descriptor));
        };
        int type = parseType(w.types, c, name, sink());
        if (type < 0) {
            notRecognized();
            return;
        }
        // The value is read as signed 32-bit, so 0xFFFFFFFE is written as -2.
        VariableRecord v = variable(name, static_cast<std::int32_t>(e.value), type, false);
        std::string text = "local ";
        text += name;
        text += ' ';
        text += v.typeText;
        text += ' ';
        appendDec(text, v.value);
        record(text);
        // The record is written in any case, but the variable joins a function's locals only if
        // that function is current and not yet closed.
        if (w.currentFunction < 0) {
            warn("local var " + std::string(name) + " without fct");
        } else {
            FunctionRecord& f = w.functions[static_cast<std::size_t>(w.currentFunction)];
            if (f.ended) warn("local var " + std::string(name) + " after fct " + f.name);
            else
                f.locals.push_back(std::move(v));
        }
        if (!c.atEnd()) notRecognized();
    }

    void walkStabs() {
        std::size_t count = image.stabCount();
        for (std::size_t i = 0; i < count; ++i) {
            StabEntry e = image.stabAt(i);
            std::string_view whole = stabString(e);
            // Line entries (0x44) are left out of the verbose trace.
            if (w.verbose && e.type != 0x44)
                trace(format("\t\t%02x %02x %04x %08x %.*s", e.type, e.other, e.description, e.value,
                             static_cast<int>(whole.size()), whole.data()));
            std::size_t colon = whole.find(':');
            // The name is the text before the first colon, capped at kMaxStabName, and the
            // descriptor is the text after it. Without a colon, the whole string (capped) is the
            // name and the descriptor is empty.
            std::string_view name = whole.substr(0, std::min(colon, kMaxStabName));
            std::string_view descriptor =
                colon == std::string_view::npos ? std::string_view() : whole.substr(colon + 1);
            switch (e.type) {
            // These types are skipped without a warning; any type missing from this switch warns.
            case 0x00:
            case 0x3C:
            case 0xA2:
            case 0xC0:
            case 0xE0:
                break;
            case 0x82:
                noteInclude(w.types, whole, e.value, false);
                break;
            case 0xC2:
                noteInclude(w.types, whole, e.value, true);
                break;
            case 0x20:
                global(name, descriptor, true, 0);
                break;
            case 0x24:
                function(name, e);
                break;
            case 0x28:
                global(name, descriptor, false, e.value);
                break;
            case 0x40:
            case 0xA0:
                local(name, descriptor, e);
                break;
            case 0x44:
                line(e);
                break;
            case 0x64:
                sourceFile(whole, name, descriptor);
                break;
            case 0x80:
                defineType(w.types, name, descriptor, sink());
                break;
            default:
                warn(format("unrecognized stab-type %.*s: 0x%2x", static_cast<int>(name.size()), name.data(), e.type));
            }
        }
    }

    // Runs after walkStabs, since it relies on the described flags set there; only named symbols
    // left undescribed are listed.
    void symbolTablePart() {
        record("\\gXXXX SYMBTAB not defined vars from section .symtab");
        for (std::size_t i = 0; i < image.symbols.size(); ++i) {
            const ElfSymbol& sym = image.symbols[i];
            if (w.described[i] || sym.name.empty()) continue;
            int section = sym.sectionIndex;
            if (section == image.text) {
                std::string text = "def ";
                text += sym.name;
                text += ' ';
                // Text symbols are written with their value halved: 0x0200 is written as 0x0100,
                // followed by " t".
                appendHex(text, sym.value >> 1, 4, false);
                text += " t";
                record(text);
            } else if ((image.bss != kNoSection && section == image.bss) ||
                       (image.data != kNoSection && section == image.data)) {
                std::string text = "def ";
                text += sym.name;
                text += ' ';
                appendHex(text, sym.value & 0x1FFFF, 4, false);
                record(text);
                VariableRecord v;
                v.name = cut(sym.name, kMaxRecordName);
                v.value = sym.value;
                w.globals.push_back(std::move(v));
            }
        }
    }

    std::string variableLine(const VariableRecord& v) {
        // The value is written masked to 32 bits, and the type's name is appended when the
        // variable has a type and that type is named.
        std::string line = format("%s: 0x%07llx \"%s\"", v.name.c_str(),
                                  static_cast<unsigned long long>(v.value) & 0xFFFFFFFFull, v.typeText.c_str());
        if (v.type >= 0 && !w.types.nodes[static_cast<std::size_t>(v.type)].name.empty())
            line += " " + std::string(w.types.nodes[static_cast<std::size_t>(v.type)].name);
        return line;
    }

    void dumps() {
        trace("\\gXXXX TYPES");
        for (const TypeNode& t : w.types.nodes) {
            // Type number 0 is skipped in the dump.
            if (t.number == 0) continue;
            std::string line = format("%.*s(%lld) %c%lld", static_cast<int>(t.name.size()), t.name.data(),
                                      static_cast<long long>(t.number), t.kind, static_cast<long long>(t.size));
            if (t.count > 0) line += format(" [%lld]", static_cast<long long>(t.count));
            trace(line);
            for (const TypeMember& m : t.members) {
                std::string_view typeName = m.type >= 0 ? w.types.nodes[static_cast<std::size_t>(m.type)].name : "";
                trace(format(". %.*s %.*s @ %lld", static_cast<int>(m.name.size()), m.name.data(),
                             static_cast<int>(typeName.size()), typeName.data(), static_cast<long long>(m.bitOffset)));
            }
        }
        trace("\\gXXXX TYPES END");
        auto byName = [](const VariableRecord& a, const VariableRecord& b) { return a.name < b.name; };
        // The globals are sorted as a copy, stably, so equal names keep their walk order and
        // w.globals stays unsorted.
        std::vector<VariableRecord> globals = w.globals;
        std::stable_sort(globals.begin(), globals.end(), byName);
        trace("\\gXXXX GLOBAL VARS");
        for (const VariableRecord& v : globals) trace(variableLine(v));
        trace("\\gXXXX GLOBAL FCTS");
        // Each function is copied, so sorting its locals here leaves w.functions unchanged.
        for (FunctionRecord f : w.functions) {
            trace(format("%s: 0x%04x-0x%04x", f.name.c_str(), f.start, f.end));
            std::stable_sort(f.locals.begin(), f.locals.end(), byName);
            for (const VariableRecord& v : f.locals) trace(".. " + variableLine(v));
        }
        trace("\\gXXXX GLOBAL VARS/FCTS END");
        trace("\\gXXXX SYMBTAB dump section .symtab");
        for (std::size_t i = 0; i < image.symbols.size(); ++i) {
            const ElfSymbol& s = image.symbols[i];
            std::string name(s.name);
            // Described symbols show 3 in the "ot" column in place of their own value.
            trace(format("\tvl=%04x sz=%04x t/b=%02x ot=%02x sc=%d %s", s.value, s.size, s.info,
                         w.described[i] ? 3u : s.other, s.sectionIndex, name.c_str()));
        }
        trace("\\gXXXX SYMBTAB END");
    }
};

}  // namespace

// The returned DebugWalk points at image, out and console, so those must outlive it.
DebugWalk writeDebugFile(const ElfImage& image, bool verbose, std::string& out, std::string& console,
                         const TextFlush& flush) {
    DebugWalk w;
    w.image = &image;
    w.verbose = verbose;
    w.out = &out;
    w.console = &console;
    w.described.assign(image.symbols.size(), false);
    // The line tables start zeroed, since zero means "no line yet"; if either allocation fails,
    // std::bad_alloc is thrown.
    w.cLines.reset(static_cast<std::uint16_t*>(std::calloc(kLineTableSize, sizeof(std::uint16_t))));
    w.asmLines.reset(static_cast<std::uint16_t*>(std::calloc(kLineTableSize, sizeof(std::uint16_t))));
    if (!w.cLines || !w.asmLines) throw std::bad_alloc();
    w.types.nodes.reserve(image.stabCount() / 8 + 16);
    // With a flush callback, room is reserved for one chunk plus slack; without one, about 16
    // bytes per stab.
    out.reserve(out.size() + (flush ? kFlushSize + 4096 : image.stabCount() * 16 + 4096));
    Walker walker{w, image, out, flush};
    if (verbose) walker.headerTrace();
    walker.walkStabs();
    walker.symbolTablePart();
    if (verbose) walker.dumps();
    return w;
}

}  // namespace vorn::chipmake
