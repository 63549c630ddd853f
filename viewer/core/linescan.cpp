#include "linescan.h"

#include <bit>
#include <cstring>

#include "formats.h"

namespace vorn::viewer {
namespace {

// Character classes: a number starts with a digit, '+' or '-' and goes on over digits, '.' and
// ',' (unless ',' separates fields), as in lineSignature; the separator and a tab cut fields; '#',
// CR and LF end the signature.
enum : unsigned char { Starts = 1, Continues = 2, Cuts = 4, EndsSignature = 8, Digit = 16 };

}  // namespace

// The state of one line's walk, shared by the full walk and the repeat of a shape.
struct LineScan::Walk {
    const unsigned char* p;
    const unsigned char* cls;
    ScannedField* fields;
    int maxFields;
    int nf = 0;
    std::size_t i = 0;
    std::size_t fieldStart = 0;
    ScannedField number;  // the current field, when it is one plain number alone

    __attribute__((always_inline)) void cut(std::size_t at) {
        if (nf < maxFields) {
            number.start = std::uint32_t(fieldStart);
            number.length = std::uint32_t(at - fieldStart);
            fields[nf++] = number;
        }
        number.fraction = -1;
        fieldStart = at + 1;
    }
    bool digitAt(std::size_t at) const { return unsigned(p[at] - '0') < 10u; }

    // Reads the number that starts at i (one '9' of the signature): readValue reads it as
    // mantissa / 10^fraction when it fills its field, has one point at most, up to 15 digits, and
    // after a sign a digit or '.'.
    __attribute__((always_inline)) void readNumber(std::size_t size) {
        std::size_t i = this->i;  // in a register while the digits are read
        const std::size_t start = i;
        const unsigned char first = p[i];
        if (!(cls[first] & Digit)) ++i;
        std::uint64_t mantissa = 0;
        const std::size_t whole = i;
        while (i < size && digitAt(i)) mantissa = mantissa * 10 + (p[i++] - '0');
        std::size_t digits = i - whole;
        std::size_t fraction = 0;
        bool plain = true;
        if (i < size && (cls[p[i]] & Continues)) {
            plain = digits > 0 || p[i] == '.';
            const std::size_t point = ++i;
            while (i < size && digitAt(i)) mantissa = mantissa * 10 + (p[i++] - '0');
            fraction = i - point;
            digits += fraction;
            if (i < size && (cls[p[i]] & Continues)) {
                plain = false;
                while (i < size && (cls[p[i]] & Continues)) ++i;
            }
        }
        if (plain && start == fieldStart && digits > 0 && digits <= 15 && (i == size || (cls[p[i]] & Cuts))) {
            number.negative = first == '-';
            number.mantissa = mantissa;
            number.fraction = int(fraction);
        }
        this->i = i;
    }
};

void LineScan::buildClasses(char separator) {
    for (auto& k : classes_) k = 0;
    for (int c = '0'; c <= '9'; ++c) classes_[c] = Starts | Continues | Digit;
    classes_['+'] = classes_['-'] = Starts;
    classes_['.'] = Continues;
    if (separator != ',') classes_[','] = Continues;
    classes_['#'] = classes_['\r'] = classes_['\n'] = EndsSignature;
    classes_['\t'] |= Cuts;
    classes_[static_cast<unsigned char>(separator)] |= Cuts;
    classesFor_ = static_cast<unsigned char>(separator);
    shapeValid_ = false;  // the cuts of the shape depend on the separator
}

int LineScan::scan(std::string_view line, std::size_t fieldFrom, std::size_t signatureFrom, char separator,
                   int maxFields) {
    if (classesFor_ != static_cast<unsigned char>(separator)) buildClasses(separator);
    // Eight bytes spare: a piece of the shape is read eight bytes at a time.
    if (signature_.size() < kMaxLineText + 9) signature_.resize(kMaxLineText + 9);
    if (fields_.size() < std::size_t(maxFields) + 1) fields_.resize(std::size_t(maxFields) + 1);
    const std::size_t size = line.size();
    if (maxFields < 0 || fieldFrom > size) maxFields = 0;
    Walk w{reinterpret_cast<const unsigned char*>(line.data()), classes_, fields_.data(), maxFields, 0, 0, 0, {}};
    // A continuation line's "nnn:" holds no cut: its field 0 starts before the walk does.
    const std::size_t from = signatureFrom > fieldFrom ? signatureFrom : fieldFrom;
    if (shapeValid_ && size < kMaxLineText && from <= size) {
        w.i = from;
        w.fieldStart = fieldFrom;
        const int nf = repeatShape(w, size);
        if (nf >= 0) {
            ++repeats_;
            repeated_ = true;
            return nf;
        }
        w.nf = 0;
        w.number = ScannedField{};
    }
    w.i = from;
    w.fieldStart = fieldFrom;
    repeated_ = false;
    const int nf = walkLine(w, size);
    takeShape();
    return nf;
}

inline int LineScan::walkLine(Walk& w, std::size_t size) {
    const unsigned char* p = w.p;
    const unsigned char* cls = classes_;
    char* o = signature_.data();
    // The signature reads at most kMaxLineText characters; a comment or a line end stops it.
    const std::size_t signatureEnd = size < kMaxLineText ? size : kMaxLineText;
    std::size_t n = 0;
    o[n++] = 'D';
    std::size_t& i = w.i;
    while (i < signatureEnd) {
        const unsigned char c = p[i];
        const unsigned char k = cls[c];
        if (k == 0) {
            o[n++] = char(c);
            ++i;
        } else if (k & Starts) {
            o[n++] = '9';
            w.readNumber(size);
        } else if (k & Cuts) {
            w.cut(i);
            o[n++] = char(c);
            ++i;
        } else if (k & EndsSignature) {
            break;
        } else {
            o[n++] = char(c);  // a point outside a number
            ++i;
        }
    }
    // Past the signature only the cuts matter; readValue reads those fields (a number is kept
    // only when a cut or the line end follows it, so none is pending here but at the end).
    for (; i < size; ++i)
        if (cls[p[i]] & Cuts) w.cut(i);
    if (w.nf < w.maxFields) w.cut(size);
    // Blanks before the end of the signature are dropped (never the stamp's 'D').
    while (n > 1 && (o[n - 1] == ' ' || o[n - 1] == '\t')) --n;
    signatureLength_ = n;
    return w.nf;
}

// A line made of the previous signature's text pieces and numbers, ending where the signature
// ends, has that signature: its text holds no comment, and no blank ends it. -1 when it differs.
inline int LineScan::repeatShape(Walk& w, std::size_t size) {
    const unsigned char* p = w.p;
    const char* text = signature_.data();
    std::size_t& i = w.i;
    for (const Piece& piece : shape_) {
        if (piece.offset < 0) {
            if (i >= size || !(classes_[p[i]] & Starts)) return -1;
            w.readNumber(size);
            continue;
        }
        const std::size_t length = std::size_t(piece.length);
        if (size - i < length) return -1;
        if (length <= 8 && size - i >= 8) {
            // A short piece in one comparison of eight bytes, both read within their buffers.
            std::uint64_t a = 0, b = 0;
            std::memcpy(&a, p + i, 8);
            std::memcpy(&b, text + piece.offset, 8);
            // The first `length` bytes of each: the low ones on a little-endian processor.
            const std::uint64_t all = ~std::uint64_t(0);
            const std::uint64_t mask = length == 8 ? all
                                       : std::endian::native == std::endian::little
                                           ? (std::uint64_t(1) << (8 * length)) - 1
                                           : all << (8 * (8 - length));
            if (((a ^ b) & mask) != 0) return -1;
        } else if (std::memcmp(p + i, text + piece.offset, length) != 0) {
            return -1;
        }
        for (int k = piece.cutsBegin; k < piece.cutsEnd; ++k) w.cut(i + std::size_t(shapeCuts_[std::size_t(k)]));
        i += length;
    }
    if (i != size) return -1;
    if (w.nf < w.maxFields) w.cut(size);
    return w.nf;
}

// The pieces of the signature just written, for the lines after it.
void LineScan::takeShape() {
    shape_.clear();
    shapeCuts_.clear();
    const char* s = signature_.data();
    const int n = int(signatureLength_);
    for (int j = 1; j < n;) {
        Piece piece;
        if (s[j] == '9') {
            shape_.push_back(piece);
            ++j;
            continue;
        }
        piece.offset = j;
        piece.cutsBegin = int(shapeCuts_.size());
        while (j < n && s[j] != '9') {
            if (classes_[static_cast<unsigned char>(s[j])] & Cuts) shapeCuts_.push_back(j - piece.offset);
            ++j;
        }
        piece.length = j - piece.offset;
        piece.cutsEnd = int(shapeCuts_.size());
        shape_.push_back(piece);
    }
    shapeValid_ = true;
}

}  // namespace vorn::viewer
