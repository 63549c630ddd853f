// Types described by the stabs: the type list, the descriptor matcher and the type parser.
//
// A stabs type reference "(a,b)" names type b of file a of one compilation unit, where file 0
// is the unit's source and file n its n-th included header. Types are therefore looked up by
// (scope, b): each unit's source gets a scope of its own, each header's first inclusion a new
// scope, and a header the linker excluded from a later unit (because an earlier unit defined
// the same types) reuses the scope of that earlier inclusion. So the second unit's "(0,50)"
// never finds the first unit's struct, yet shared headers' types are still found.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorn::chipmake {

inline constexpr std::size_t kMaxRecordName = 30;

// Names are views into the image's string section, which outlives the walk.
struct TypeMember {
    std::string_view name;
    int type = -1;  // index into TypeTable::nodes
    std::int64_t bitOffset = 0;
};

struct TypeNode {
    std::string_view name;    // at most 30 characters
    std::int64_t number = 0;  // a * 1000 + b
    char kind = 'x';          // 's', 'u', 'f' or 'x'
    std::int64_t size = 0;    // bits, bytes for structures
    std::int64_t count = 0;   // array elements, 0 otherwise
    std::vector<TypeMember> members;
};

// Identity of a type number: the scope of its file, and the type's number in that file.
struct TypeKey {
    std::int64_t scope = 0;
    std::int64_t file = 0;  // only for file numbers the unit never announced
    std::int64_t number = 0;
    bool operator==(const TypeKey&) const = default;
};

struct TypeKeyHash {
    std::size_t operator()(const TypeKey& k) const {
        std::uint64_t h = static_cast<std::uint64_t>(k.scope) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(k.file) + 0x7F4A7C15ull + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k.number) + 0x9E3779B9ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

struct TypeTable {
    std::vector<TypeNode> nodes;  // in order of definition
    // The first node of each type number: type numbers within one file are small and dense,
    // so they index a vector per scope; others (hostile or unannounced files) use the map.
    std::vector<std::vector<int>> firstByScope;
    std::unordered_map<TypeKey, int, TypeKeyHash> firstByKey;
    // Scopes of the current unit's files, by file number.
    std::vector<std::int64_t> fileScopes;
    std::int64_t nextScope = 1;
    std::int64_t unit = 0;
    // Scope of each header's first inclusion, by header name and checksum.
    std::unordered_map<std::string, std::int64_t> headerScopes;
    // The last unnumbered type parsed (a base type, pointer or array). Most are only copied
    // into the numbered type being defined, so they join the list only when kept.
    TypeNode scratch;
};

inline constexpr int kScratchType = 0x7FFFFFFF;

// The node of an index that parseType returned (the scratch node included).
const TypeNode& typeNode(const TypeTable& table, int index);
// An index that stays valid: a scratch node is appended to the list.
int keepType(TypeTable& table, int index);

// Starts a compilation unit (a named source-file stab after the end of the previous unit).
void beginUnit(TypeTable& table);
// Notes an included header (begin-include or excluded-include stab) of the current unit.
void noteInclude(TypeTable& table, std::string_view name, std::uint32_t checksum, bool excluded);

// Node of type (a,b) in the current unit, or -1.
int findType(const TypeTable& table, std::int64_t a, std::int64_t b);
// Appends a node; when `registerAs` is true it becomes the node of (a,b) unless one exists.
int addType(TypeTable& table, TypeNode node, bool registerAs, std::int64_t a, std::int64_t b);

// Position in a stab descriptor. Every match* function advances only on a full match.
struct Cursor {
    std::string_view text;
    std::size_t pos = 0;
    bool atEnd() const { return pos >= text.size(); }
    std::string_view rest() const { return text.substr(pos < text.size() ? pos : text.size()); }
};

bool matchText(Cursor& c, std::string_view literal);
bool matchName(Cursor& c, std::string_view& name);                  // %n
bool matchTypeNumber(Cursor& c, std::int64_t& a, std::int64_t& b);  // %t
bool matchInteger(Cursor& c, std::int64_t& value);                  // %d, %l (saturating)
bool matchLong(Cursor& c, std::int64_t& value);                     // %L (saturating)

using WarningSink = std::function<void(const std::string&)>;

// Parses a type at the cursor. `defining` is the name being defined. Returns the node index
// (possibly kScratchType, valid until the next parse: see keepType), or -1 when no type could
// be read.
int parseType(TypeTable& table, Cursor& c, std::string_view defining, const WarningSink& warn);

// Handles a local-symbol stab (type definitions): "name:t(..)=..." or "name:T(..)=s...".
void defineType(TypeTable& table, std::string_view name, std::string_view descriptor, const WarningSink& warn);

// "s16", "u8*10", with a leading "k" when `inFlash`.
std::string typeText(const TypeNode& node, bool inFlash);

}  // namespace vorn::chipmake
