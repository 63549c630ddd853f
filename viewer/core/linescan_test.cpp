// The one-walk line scan of the full load against the functions it stands in for: the signature
// must be lineSignature's, the fields splitFields', each value readValue's (value and digits), for
// hand-picked lines and for many lines drawn from the characters that matter.
#include "fields.h"
#include "formats.h"
#include "linescan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace vorn::viewer;

namespace {

// Compares a scan of line with the reference functions; maxFields as the loader passes it.
void expectAsReference(LineScan& scan, const std::string& line, std::size_t fieldFrom, std::size_t signatureFrom,
                       char separator, int maxFields) {
    const std::string what = "line \"" + line + "\" separator '" + std::string(1, separator) + "'";
    std::string buf;
    const int nf = scan.scan(line, fieldFrom, signatureFrom, separator, maxFields);
    ASSERT_EQ(scan.signature(), lineSignature(line, signatureFrom, separator, buf)) << what;
    std::vector<FieldSpan> spans(std::size_t(maxFields) + 1);
    ASSERT_EQ(nf, splitFields(line, fieldFrom, separator, spans.data(), maxFields)) << what;
    for (int k = 0; k < nf; ++k) {
        const ScannedField& f = scan.field(k);
        ASSERT_EQ(f.start, spans[std::size_t(k)].start) << what << " field " << k;
        ASSERT_EQ(f.length, spans[std::size_t(k)].length) << what << " field " << k;
        double expected = -99, got = -99;
        DecimalDigits expectedDigits, gotDigits;
        const bool ok =
            readValue(std::string_view(line).substr(f.start, f.length), separator, expected, expectedDigits);
        ASSERT_EQ(scan.fieldValue(line, k, separator, got, gotDigits), ok) << what << " field " << k;
        if (!ok) continue;
        // Bit for bit: the sign of a zero counts too.
        ASSERT_EQ(std::signbit(got), std::signbit(expected)) << what << " field " << k;
        ASSERT_EQ(got, expected) << what << " field " << k;
        ASSERT_EQ(gotDigits.fraction, expectedDigits.fraction) << what << " field " << k;
        if (expectedDigits.fraction >= 0) {
            ASSERT_EQ(gotDigits.mantissa, expectedDigits.mantissa) << what << " field " << k;
        }
    }
}

}  // namespace

TEST(LineScan, HandPickedLinesAsTheReference) {
    struct Case {
        const char* line;
        std::size_t rest;  // separator after the stamp; 0 for a continuation line
        char separator;
    };
    const Case cases[] = {
        {"2008:03:05 14:07:09;temp=;-90.40;hum=;-91.10;press=;-76.05;volt=;-62.64", 19, ';'},
        {"2008:03:05 14:07:09;temp=;-21.5;t1=;40  # note", 19, ';'},
        {"2008:03:05 14:07:09;21.5%;+7;.5;-.5;-,5;,5;5,;1.2.3;12.", 19, ';'},
        {"2008:03:05 14:07:09;1234567890123456;123456789012345;-0.00;99999999;1e3;0x1A;-", 19, ';'},
        {"2008:03:05 14:07:09,21,5,-3,,7,", 19, ','},
        {"05/03/2008 14:07:09\t21.5\t\t-3.25 \t 4\t", 19, '\t'},
        {"14:07:09 21.5 22,5 x 7", 8, ' '},
        {"2008:03:05 14:07:09:123/1/2/3.5/", 23, '/'},
        {"250:;temp=;21,5;hum=;-4", 0, ';'},
        {"250:\t1\t2", 0, ';'},
        {"2008:03:05 14:07:09;1;2\r", 19, ';'},
        {"2008:03:05 14:07:09;1;2#3;4", 19, ';'},
        {"2008:03:05 14:07:09;   ", 19, ';'},
        {"2008:03:05 14:07:09 ", 19, ' '},
        {"2008:03:05 14:07:09", 19, ';'},
    };
    LineScan scan;
    for (const auto& c : cases) {
        const std::size_t signatureFrom = c.rest == 0 ? 4 : c.rest;
        for (int maxFields : {0, 1, 3, 9, 40})
            expectAsReference(scan, c.line, c.rest, signatureFrom, c.separator, maxFields);
    }
}

TEST(LineScan, DrawnLinesAsTheReference) {
    // Fields built from numbers, signs, points, commas, letters, blanks, comments and line ends.
    const std::string pieces[] = {"0",
                                  "7",
                                  "-",
                                  "+",
                                  ".",
                                  ",",
                                  "12.5",
                                  "-3,25",
                                  "1e5",
                                  "x",
                                  "temp=",
                                  " ",
                                  "\t",
                                  "#",
                                  "\r",
                                  "9999",
                                  "0.000000000000001",
                                  "1234567890123456",
                                  "-.5",
                                  "E"};
    std::uint32_t rng = 12345;
    auto next = [&rng](std::uint32_t n) {
        rng = rng * 1664525u + 1013904223u;
        return (rng >> 8) % n;
    };
    LineScan scan;
    for (char separator : {';', ',', '\t', ' ', '/'}) {
        for (int i = 0; i < 4000; ++i) {
            const bool continuation = next(5) == 0;
            std::string line = continuation ? "250:" : "2008:03:05 14:07:09";
            const std::size_t rest = continuation ? 0 : line.size();
            const int fields = int(next(8));
            for (int f = 0; f < fields; ++f) {
                line += next(6) == 0 ? '\t' : separator;
                const int parts = int(next(4));
                for (int k = 0; k < parts; ++k) line += pieces[next(std::size(pieces))];
            }
            expectAsReference(scan, line, rest, continuation ? 4 : rest, separator, int(next(10)));
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(LineScan, LinesOfOneShapeAsTheReference) {
    // Lines of one shape with other numbers (most repeat the shape before them), now and then
    // one that only looks alike: a number of another form, a blank or a comment at the end, a
    // name changed, a field more or less.
    const std::string numbers[] = {"-90.40",         "7",     "+3",  "0.5",   "-.5",
                                   "12,5",           "1.2.3", "-",   "12.",   "-0",
                                   "99999",          "5e3",   "-,5", "1,2,3", "1234567890123456",
                                   "123456789012345"};
    const std::string names[] = {"temp=", "hum=", "press=", "volt="};
    std::uint32_t rng = 777;
    auto next = [&rng](std::uint32_t n) {
        rng = rng * 1664525u + 1013904223u;
        return (rng >> 8) % n;
    };
    LineScan scan;
    int lines = 0;
    for (char separator : {';', ',', '\t', ' '}) {
        for (int i = 0; i < 3000; ++i, ++lines) {
            const bool continuation = next(9) == 0;
            std::string line = continuation ? "250:" : "2008:03:05 14:07:09";
            const std::size_t rest = continuation ? 0 : line.size();
            const int columns = next(20) == 0 ? 3 : 4;
            for (int c = 0; c < columns; ++c) {
                line += separator;
                line += next(30) == 0 ? "t1=" : names[c];
                line += next(25) == 0 ? '\t' : separator;
                line += next(3) == 0 ? numbers[next(std::size(numbers))] : numbers[next(3)];
            }
            switch (next(40)) {
            case 0:
                line += ' ';
                break;
            case 1:
                line += "  # note";
                break;
            case 2:
                line += '\r';
                break;
            case 3:
                line += separator;
                break;
            default:
                break;
            }
            expectAsReference(scan, line, rest, continuation ? 4 : rest, separator, 9);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    // Most lines took the shape of the line before.
    EXPECT_GT(scan.repeats(), lines / 4);
}
