// One walk over a data line after its time stamp, for the full load: it gives the line's format
// signature exactly as lineSignature does, cuts the fields exactly as splitFields does, and reads
// on the way every field that is one plain decimal and nothing else ("-12.34", "7", "21,5" where
// ',' is no separator), so the hot loop looks at each character once. A field of any other form
// is left to readValue (fieldValue does that), which gives the same number for the plain ones.
// Most lines repeat the shape of the line before: the text between the numbers is compared with
// the previous signature's in one piece, the numbers alone are read character by character, and
// only a line that differs is walked in full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fields.h"

namespace vorn::viewer {

struct ScannedField {
    std::uint32_t start = 0, length = 0;
    bool negative = false;
    int fraction = -1;           // -1: not a plain decimal, readValue reads the text
    std::uint64_t mantissa = 0;  // the digits as one integer (at most 15 of them)
};

class LineScan {
public:
    // A data line: fields are counted from fieldFrom (the separator after the stamp, or 0 for a
    // continuation line), the signature from signatureFrom ("D" and then the line from there).
    // Fields past maxFields are not kept. Returns the number of fields kept.
    int scan(std::string_view line, std::size_t fieldFrom, std::size_t signatureFrom, char separator, int maxFields);

    std::string_view signature() const { return std::string_view(signature_.data(), signatureLength_); }
    const ScannedField& field(int k) const { return fields_[std::size_t(k)]; }
    // The value of field k as readValue reads it (false when it holds no number).
    bool fieldValue(std::string_view line, int k, char separator, double& value, DecimalDigits& digits) const {
        const ScannedField& f = fields_[std::size_t(k)];
        if (f.fraction >= 0) {
            value = plainDecimalValue(f.mantissa, f.fraction, f.negative, digits);
            return true;
        }
        return readValue(line.substr(f.start, f.length), separator, value, digits);
    }
    // The last line scanned had the signature of the one scanned before it.
    bool repeated() const { return repeated_; }
    // Lines that repeated the shape before them (a figure for tests).
    std::int64_t repeats() const { return repeats_; }

private:
    struct Walk;
    void buildClasses(char separator);
    // Both inlined into scan, whose walk state then stays in registers.
    __attribute__((always_inline)) inline int walkLine(Walk& w, std::size_t size);
    __attribute__((always_inline)) inline int repeatShape(Walk& w, std::size_t size);
    void takeShape();

    unsigned char classes_[256] = {};
    int classesFor_ = -1;  // the separator classes_ was built for
    std::string signature_;
    std::size_t signatureLength_ = 0;
    std::vector<ScannedField> fields_;
    // The shape of the signature: its pieces of text between numbers (offset and length in the
    // signature, -1 for a number) and where each piece cuts fields.
    struct Piece {
        int offset = -1, length = 0;
        int cutsBegin = 0, cutsEnd = 0;
    };
    std::vector<Piece> shape_;
    std::vector<int> shapeCuts_;
    bool shapeValid_ = false;
    bool repeated_ = false;
    std::int64_t repeats_ = 0;
};

}  // namespace vorn::viewer
