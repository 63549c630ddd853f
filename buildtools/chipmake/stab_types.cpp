/*
 * Reads stabs type descriptors into a TypeTable and renders finished nodes as short type strings.
 * defineType registers the numbered node first and then calls parseType, whose recursive Parser
 * matches descriptor pieces with the match* helpers and returns either a table index or the shared
 * scratch slot. Type numbers (a,b) become scope keys through fileScopes, so beginUnit and
 * noteInclude must have set up the current unit before any lookup, and addType records only the
 * first node per key. A scratch result must be copied out or passed to keepType before the next
 * parse overwrites it.
 */
#include "stab_types.h"

#include "text_format.h"

#include <cctype>
#include <limits>

namespace vorn::chipmake {

namespace {

constexpr int kMaxTypeDepth = 64;  // deeper nesting is refused rather than recursed into
// Saturation bounds for signed results; applySign and the array count clamp to these.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// An announced file number maps to its scope with file 0, so units sharing a header scope agree on
// keys. Example: with fileScopes {5,7}, (1,3) becomes {7,0,3}, while (4,3) in unit 2 becomes
// {-3,4,3}, a negative scope that isDense rejects and no other unit produces.
TypeKey keyOf(const TypeTable& table, std::int64_t a, std::int64_t b) {
    if (a >= 0 && static_cast<std::uint64_t>(a) < table.fileScopes.size())
        return {table.fileScopes[static_cast<std::size_t>(a)], 0, b};
    // A file number the unit never announced: private to this unit and number.
    return {-table.unit - 1, a, b};
}

// Unsigned digits in `base`, saturating at `limit`; reads at least one digit.
bool readDigits(Cursor& c, int base, std::uint64_t& value) {
    // Remembers the start so the return value tells whether any digit was consumed.
    std::size_t start = c.pos;
    value = 0;
    bool saturated = false;
    while (!c.atEnd()) {
        char ch = c.text[c.pos];
        int d;
        if (isDigit(ch)) d = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            break;
        // A digit that is valid in hex but not in the base, such as 8 in octal, ends the number
        // rather than failing it.
        if (d >= base) break;
        // Once the next step would pass the 64-bit maximum, further digits are still consumed so
        // the cursor lands after the whole number, but value stops changing.
        if (!saturated) {
            if (value >
                (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(d)) / static_cast<unsigned>(base))
                saturated = true;
            else
                value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        }
        ++c.pos;
    }
    // A saturated read reports the maximum, not the partial value.
    if (saturated) value = std::numeric_limits<std::uint64_t>::max();
    return c.pos > start;
}

std::int64_t applySign(std::uint64_t magnitude, bool negative) {
    // A magnitude above kMax becomes kMin when negative, so 2^63 maps exactly and larger
    // magnitudes saturate; positive values clamp to kMax.
    if (negative) return magnitude > static_cast<std::uint64_t>(kMax) ? kMin : -static_cast<std::int64_t>(magnitude);
    return magnitude > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(magnitude);
}

bool readDecimal(Cursor& c, std::int64_t& value) {
    // Works on a copy so the caller's cursor moves only when digits follow the optional sign; a
    // lone "-" leaves it untouched.
    Cursor t = c;
    bool negative = false;
    if (!t.atEnd() && (t.text[t.pos] == '-' || t.text[t.pos] == '+')) negative = t.text[t.pos++] == '-';
    std::uint64_t mag;
    if (!readDigits(t, 10, mag)) return false;
    value = applySign(mag, negative);
    c = t;
    return true;
}

// Limits names to kMaxRecordName characters; shorter views pass through unchanged.
std::string_view cut(std::string_view s) { return s.substr(0, kMaxRecordName); }

// State of one parseType call: the table it adds to, the sink for missing-type warnings, and the
// name being defined, which labels new nodes and warnings.
struct Parser {
    TypeTable& table;
    const WarningSink& warn;
    std::string_view defining;

    // Warns when a referenced number has no node and still returns -1, which makes every enclosing
    // parse fail. The number printed is a*1000+b, so (2,17) prints 2017.
    int lookup(std::int64_t a, std::int64_t b) {
        int node = findType(table, a, b);
        if (node < 0) {
            std::string w = "type/type not find: ";
            w += defining;
            w += " : ";
            appendDec(w, a * 1000 + b);
            warn(w);
        }
        return node;
    }

    int parse(Cursor& c, int depth) {
        // The depth bound stops descriptors such as long runs of "*" or nested "(a,b)=" from
        // exhausting the stack.
        if (depth > kMaxTypeDepth || c.atEnd()) return -1;
        std::int64_t a, b;
        // Each alternative is tried on the copy t and committed to c only on success, so a partial
        // match never consumes input.
        Cursor t = c;
        // 1. "(a,b)=" type: a new node of that number.
        if (matchText(t, "(") && matchTypeNumber(t, a, b) && matchText(t, ")=")) {
            c = t;
            TypeNode node;
            node.number = a * 1000 + b;
            // Registered before its inner type is parsed, so a self-reference such as
            // "(0,5)=*(0,5)" finds this node instead of failing.
            int index = addType(table, std::move(node), true, a, b);
            int inner = parse(c, depth + 1);
            if (inner < 0) return -1;
            // Indexed again after the recursion because inner parses may append nodes and
            // invalidate earlier references.
            TypeNode& n = table.nodes[static_cast<std::size_t>(index)];
            const TypeNode& from = typeNode(table, inner);
            // Only kind, size and count come from the inner type; members do not, and the name
            // becomes the defining name.
            n.kind = from.kind;
            n.size = from.size;
            n.count = from.count;
            n.name = cut(defining);
            return index;
        }
        // 2. "(a,b)": a known node.
        t = c;
        if (matchText(t, "(") && matchTypeNumber(t, a, b) && matchText(t, ")")) {
            c = t;
            return lookup(a, b);
        }
        // 3. "*" type: a pointer.
        t = c;
        if (matchText(t, "*")) {
            c = t;
            int inner = parse(c, depth + 1);
            if (inner < 0) return -1;
            // The pointer keeps the target's name, number and count but takes kind 'x' and size
            // 16.
            TypeNode node = copyOf(inner);
            node.kind = 'x';
            node.size = 16;
            // Safe to overwrite scratch here because copyOf has already copied the inner result
            // out, even when that result was scratch itself.
            table.scratch = std::move(node);
            return kScratchType;
        }
        // 4. Constant and volatile: the node of that number.
        for (const char* prefix : {"k(", "B("}) {
            t = c;
            if (matchText(t, prefix) && matchTypeNumber(t, a, b) && matchText(t, ")")) {
                c = t;
                return lookup(a, b);
            }
        }
        // 5. "ar(a,b)" [= index type] ";lower;upper;" element type: an array.
        t = c;
        if (matchText(t, "ar(") && matchTypeNumber(t, a, b) && matchText(t, ")")) {
            // The index type is parsed only to skip past it; its result is ignored.
            if (matchText(t, "=")) parse(t, depth + 1);  // index type, not kept
            std::int64_t lower, upper;
            if (!(matchText(t, ";") && matchInteger(t, lower) && matchText(t, ";") && matchInteger(t, upper) &&
                  matchText(t, ";")))
                return -1;
            // Input is committed only after all three bounds separators matched; on a mismatch -1
            // returns with c unchanged.
            c = t;
            int element = parse(c, depth + 1);
            if (element < 0) return -1;
            TypeNode node = copyOf(element);
            // The count is upper+1 whatever the lower bound, so ";0;9;" gives 10; an upper bound
            // at kMax saturates instead of overflowing.
            node.count = upper < kMax ? upper + 1 : kMax;
            table.scratch = std::move(node);
            return kScratchType;
        }
        // 6. A base type: size attribute and/or a range.
        TypeNode node;
        node.name = cut(defining);
        std::int64_t bits;
        t = c;
        // A size attribute gives a signed kind with that bit count; a range that follows overrides
        // both.
        if (matchText(t, "@s") && matchInteger(t, bits) && matchText(t, ";")) {
            c = t;
            node.kind = 's';
            node.size = bits;
        }
        std::int64_t lower, upper;
        t = c;
        if (matchText(t, "r(") && matchTypeNumber(t, a, b) && matchText(t, ");") && matchLong(t, lower) &&
            matchText(t, ";") && matchLong(t, upper) && matchText(t, ";")) {
            c = t;
            node.kind = lower == 0 ? 'u' : 's';
            // The upper bound as written, read as unsigned: "-1" stands for all ones.
            std::uint64_t top = static_cast<std::uint64_t>(upper);
            // Example: "r(0,1);0;255;" gives u8, "r(0,1);-32768;32767;" gives s16, and an upper
            // bound of -1 reads as 2^64-1 and gives 64.
            node.size = top <= 0xFFu ? 8 : top <= 0xFFFFu ? 16 : top <= 0xFFFFFFFFu ? 32 : 64;
        }
        table.scratch = std::move(node);
        return kScratchType;
    }

    // Copies everything except members, so pointer and array nodes never carry a structure's
    // member list. It must run before scratch is overwritten, since index may be kScratchType.
    TypeNode copyOf(int index) {
        const TypeNode& from = typeNode(table, index);
        TypeNode node;
        node.name = from.name;
        node.number = from.number;
        node.kind = from.kind;
        node.size = from.size;
        node.count = from.count;
        return node;
    }
};

}  // namespace

// Any value other than kScratchType is used as a nodes index without checking, so callers must
// filter out -1 first.
const TypeNode& typeNode(const TypeTable& table, int index) {
    return index == kScratchType ? table.scratch : table.nodes[static_cast<std::size_t>(index)];
}

// Appends the scratch node unregistered, so the copy is reachable only through the returned index.
int keepType(TypeTable& table, int index) {
    if (index != kScratchType) return index;
    return addType(table, table.scratch, false, 0, 0);
}

// File 0 of the new unit gets a fresh scope, and the previous unit's header scopes drop out of
// fileScopes; the unit counter feeds keyOf's private negative scopes.
void beginUnit(TypeTable& table) {
    ++table.unit;
    table.fileScopes.assign(1, table.nextScope++);
}

// Name and checksum are joined with a newline, so a header whose checksum differs gets a separate
// key.
void noteInclude(TypeTable& table, std::string_view name, std::uint32_t checksum, bool excluded) {
    std::string key(name);
    key += '\n';
    appendDec(key, checksum);
    auto it = table.headerScopes.find(key);
    // An excluded header reuses the scope of its recorded inclusion, so its type numbers resolve
    // to nodes the earlier unit defined.
    if (excluded && it != table.headerScopes.end()) {
        table.fileScopes.push_back(it->second);
        return;
    }
    // Every other inclusion gets a new scope, even for a known header, while headerScopes keeps
    // the first one; an excluded header never seen before also lands here.
    std::int64_t scope = table.nextScope++;
    if (it == table.headerScopes.end()) table.headerScopes.emplace(std::move(key), scope);
    table.fileScopes.push_back(scope);
}

namespace {

constexpr std::int64_t kDenseTypeNumbers = 1 << 16;

// Only announced files with small non-negative numbers take the vector path, which bounds
// addType's resize to 65536 entries per scope; everything else goes to the hash map.
bool isDense(const TypeKey& k) { return k.scope > 0 && k.file == 0 && k.number >= 0 && k.number < kDenseTypeNumbers; }

}  // namespace

int findType(const TypeTable& table, std::int64_t a, std::int64_t b) {
    TypeKey key = keyOf(table, a, b);
    if (isDense(key)) {
        auto scope = static_cast<std::size_t>(key.scope);
        // A scope with nothing registered yet may lie beyond the vector; that is a miss, not an
        // error.
        if (scope >= table.firstByScope.size()) return -1;
        const std::vector<int>& numbers = table.firstByScope[scope];
        auto n = static_cast<std::size_t>(key.number);
        return n < numbers.size() ? numbers[n] : -1;
    }
    auto it = table.firstByKey.find(key);
    return it == table.firstByKey.end() ? -1 : it->second;
}

int addType(TypeTable& table, TypeNode node, bool registerAs, std::int64_t a, std::int64_t b) {
    int index = static_cast<int>(table.nodes.size());
    table.nodes.push_back(std::move(node));
    if (!registerAs) return index;
    TypeKey key = keyOf(table, a, b);
    if (isDense(key)) {
        auto scope = static_cast<std::size_t>(key.scope);
        // Vectors grow on demand and gaps are filled with -1, so findType sees unregistered
        // numbers as missing.
        if (scope >= table.firstByScope.size()) table.firstByScope.resize(scope + 1);
        std::vector<int>& numbers = table.firstByScope[scope];
        auto n = static_cast<std::size_t>(key.number);
        if (n >= numbers.size()) numbers.resize(n + 1, -1);
        // The first registration wins, as with emplace below, which also leaves an existing entry
        // in place.
        if (numbers[n] < 0) numbers[n] = index;
    } else {
        table.firstByKey.emplace(key, index);
    }
    return index;
}

bool matchText(Cursor& c, std::string_view literal) {
    // rest() clamps, so a literal longer than the remaining text simply compares unequal.
    if (c.rest().substr(0, literal.size()) != literal) return false;
    c.pos += literal.size();
    return true;
}

bool matchName(Cursor& c, std::string_view& name) {
    std::string_view r = c.rest();
    // The cursor skips the whole identifier, but the returned view is cut to kMaxRecordName.
    if (r.empty() || !(std::isalpha(static_cast<unsigned char>(r[0])) || r[0] == '_')) return false;
    std::size_t n = 1;
    while (n < r.size() && (std::isalnum(static_cast<unsigned char>(r[n])) || r[n] == '_')) ++n;
    name = cut(r.substr(0, n));
    c.pos += n;
    return true;
}

bool matchTypeNumber(Cursor& c, std::int64_t& a, std::int64_t& b) {
    Cursor t = c;
    std::int64_t x, y;
    // Both numbers are read as decimal even with a leading 0, unlike matchInteger.
    if (!(readDecimal(t, x) && matchText(t, ",") && readDecimal(t, y))) return false;
    // Keep a * 1000 + b within range whatever a hostile descriptor says.
    const std::int64_t limit = 1000000000000LL;
    // With both parts clamped to 10^12, a*1000+b stays near 1.001e15, far below the int64 maximum
    // of about 9.2e18.
    a = x > limit ? limit : x < -limit ? -limit : x;
    b = y > limit ? limit : y < -limit ? -limit : y;
    c = t;
    return true;
}

bool matchInteger(Cursor& c, std::int64_t& value) {
    Cursor t = c;
    bool negative = false;
    if (!t.atEnd() && (t.text[t.pos] == '-' || t.text[t.pos] == '+')) negative = t.text[t.pos++] == '-';
    std::uint64_t mag;
    std::string_view r = t.rest();
    // Hex needs a digit after "0x", so "0x;" reads as octal 0 and leaves "x" unread.
    if (r.size() >= 3 && r[0] == '0' && (r[1] == 'x' || r[1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(r[2]))) {
        t.pos += 2;
        // Both prefixed branches have already seen a digit, so readDigits cannot fail and its
        // result goes unchecked.
        readDigits(t, 16, mag);
    } else if (!r.empty() && r[0] == '0') {
        readDigits(t, 8, mag);
    } else if (!readDigits(t, 10, mag)) {
        return false;
    }
    value = applySign(mag, negative);
    c = t;
    return true;
}

bool matchLong(Cursor& c, std::int64_t& value) {
    Cursor t = c;
    bool negative = false;
    // Any run of signs is accepted and each '-' flips the sign, so "--5" reads 5.
    while (!t.atEnd() && (t.text[t.pos] == '-' || t.text[t.pos] == '+'))
        if (t.text[t.pos++] == '-') negative = !negative;
    if (t.atEnd() || !isDigit(t.text[t.pos])) return false;
    std::uint64_t mag;
    // A leading 0 selects octal, so "017" reads 15 and "0x10" reads 0, with the cursor stopping at
    // the x.
    readDigits(t, t.text[t.pos] == '0' ? 8 : 10, mag);
    value = applySign(mag, negative);
    c = t;
    return true;
}

int parseType(TypeTable& table, Cursor& c, std::string_view defining, const WarningSink& warn) {
    Parser p{table, warn, defining};
    return p.parse(c, 0);
}

void defineType(TypeTable& table, std::string_view name, std::string_view descriptor, const WarningSink& warn) {
    // Every "not recognized" warning quotes the whole descriptor, not just the part that failed.
    auto warning = [&](const char* what) {
        std::string w(what);
        w += name;
        w += " : ";
        w += descriptor;
        warn(w);
    };
    Cursor c{descriptor};
    std::int64_t a, b;
    if (!descriptor.empty() && descriptor[0] == 'T') {
        std::int64_t bytes;
        if (!(matchText(c, "T(") && matchTypeNumber(c, a, b) && matchText(c, ")="))) {
            warning("struct type not recognized: ");
            return;
        }
        // A number already defined in this scope is skipped silently, so a structure from a shared
        // header is stored once.
        if (findType(table, a, b) >= 0) return;
        if (!(matchText(c, "s") && matchInteger(c, bytes))) {
            warning("struct type not recognized: ");
            return;
        }
        TypeNode node;
        node.name = cut(name);
        node.number = a * 1000 + b;
        node.kind = 'x';
        // The structure size is the byte count after 's', unlike base types, which hold bits.
        node.size = bytes;
        // Registered before the members, so a member that refers back to the structure resolves.
        int index = addType(table, std::move(node), true, a, b);
        // Members have the form name:type,bitOffset,bitSize; and continue until a lone ';' ends
        // the list.
        while (!matchText(c, ";")) {
            TypeMember m;
            std::int64_t bitOffset, bitSize;
            if (!(matchName(c, m.name) && matchText(c, ":"))) {
                warning("struct type not recognized: ");
                return;
            }
            m.type = parseType(table, c, m.name, warn);
            // Kept at once, because the next member's parse reuses the scratch slot.
            if (m.type >= 0) m.type = keepType(table, m.type);
            if (m.type < 0 || !(matchText(c, ",") && matchInteger(c, bitOffset) && matchText(c, ",") &&
                                matchInteger(c, bitSize) && matchText(c, ";"))) {
                warning("struct type not recognized: ");
                return;
            }
            m.bitOffset = bitOffset;
            // Indexed again on each push because parseType may have appended nodes and moved the
            // vector; the bit size is matched but not stored.
            table.nodes[static_cast<std::size_t>(index)].members.push_back(std::move(m));
        }
        return;
    }
    if (name == "_Bool" || name.substr(0, 8) == "complex ") return;
    if (!(matchText(c, "t(") && matchTypeNumber(c, a, b) && matchText(c, ")="))) {
        warning("type not recognized: ");
        return;
    }
    if (findType(table, a, b) >= 0) return;
    TypeNode node;
    node.name = cut(name);
    node.number = a * 1000 + b;
    // Registered before parsing so self-references resolve; if parsing fails, the node stays with
    // kind 'x' and size 0.
    int index = addType(table, std::move(node), true, a, b);
    int inner = parseType(table, c, name, warn);
    TypeNode& n = table.nodes[static_cast<std::size_t>(index)];
    if (inner >= 0) {
        const TypeNode& from = typeNode(table, inner);
        n.kind = from.kind;
        n.size = from.size;
        n.count = from.count;
    }
    // A name of exactly float or double forces kind 'f' and size 32, whatever the descriptor said.
    if (n.name == "float" || n.name == "double") {
        n.kind = 'f';
        n.size = 32;
    }
    // Names containing "void" are exempt from the size warning.
    if (n.size == 0 && n.name.find("void") == std::string::npos) {
        std::string w = "type has no size: ";
        w += name;
        w += ' ';
        warn(w);
    }
    // Unread trailing text also counts as unrecognised, yet the node stays registered.
    if (inner < 0 || !c.atEnd()) warning("type not recognized: ");
}

// Example: a 'u' node of size 8 and count 10 with inFlash gives "ku8*10"; a count of 0 leaves off
// the star.
std::string typeText(const TypeNode& node, bool inFlash) {
    std::string text;
    if (inFlash) text += 'k';
    text += node.kind;
    appendDec(text, node.size);
    if (node.count > 0) {
        text += '*';
        appendDec(text, node.count);
    }
    return text;
}

}  // namespace vorn::chipmake
