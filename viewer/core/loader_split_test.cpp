// The full load read in stretches by several threads gives exactly what one pass from start to
// end gives: the column statistics, the overview slots, the format records, whatever offset
// splits the file (inside a line, inside a comment, at a change of format, in a run of
// continuation lines), whether the guessed start of a stretch holds or it is read again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "datagen.h"
#include "loader.h"
#include "test_files.h"

using namespace vorn::viewer;
using vorn::viewer::testing::ScratchDir;

namespace {

struct Loaded {
    DataFileState state;
    FormatTable formats;
    Loader::SplitReport report;
};

Loaded load(const std::string& path, LoadSplit split) {
    Loader l{LoaderSinks{}};
    l.setSplit(std::move(split));
    Loaded r;
    EXPECT_TRUE(l.fullLoad(path)) << path;
    r.state = l.state();
    r.formats = l.formats();
    r.report = l.splitReport();
    return r;
}

Loaded single(const std::string& path) {
    LoadSplit one;
    one.parts = 1;
    return load(path, one);
}

// Everything a full load leaves behind, compared field by field.
void expectSame(const Loaded& a, const Loaded& b, const std::string& what) {
    const DataFileState& x = a.state;
    const DataFileState& y = b.state;
    EXPECT_EQ(x.lineCount, y.lineCount) << what;
    EXPECT_EQ(x.badCells, y.badCells) << what;
    EXPECT_EQ(x.first, y.first) << what;
    EXPECT_EQ(x.last, y.last) << what;
    EXPECT_EQ(x.fullStart, y.fullStart) << what;
    EXPECT_EQ(x.fullSpan, y.fullSpan) << what;
    EXPECT_EQ(x.hasMilliseconds, y.hasMilliseconds) << what;
    EXPECT_EQ(x.separator, y.separator) << what;
    ASSERT_EQ(x.columns.size(), y.columns.size()) << what;
    for (std::size_t c = 0; c < x.columns.size(); ++c) {
        EXPECT_EQ(x.columns[c].min, y.columns[c].min) << what << " column " << c;
        EXPECT_EQ(x.columns[c].max, y.columns[c].max) << what << " column " << c;
        EXPECT_EQ(x.columns[c].mean, y.columns[c].mean) << what << " column " << c;
        EXPECT_EQ(x.columns[c].sum, y.columns[c].sum) << what << " column " << c;
        EXPECT_EQ(x.columns[c].valueCount, y.columns[c].valueCount) << what << " column " << c;
        EXPECT_EQ(x.columns[c].low, y.columns[c].low) << what << " column " << c;
        EXPECT_EQ(x.columns[c].high, y.columns[c].high) << what << " column " << c;
    }
    const SlotTable& s = *x.overview;
    const SlotTable& t = *y.overview;
    ASSERT_EQ(s.count(), t.count()) << what;
    int differing = 0;
    for (int i = 0; i < s.count() && differing < 3; ++i) {
        bool same = s.time(i) == t.time(i) && s.position(i) == t.position(i);
        for (int c = 0; c < s.columns(); ++c) {
            const SlotCell& p = s.cells(i)[c];
            const SlotCell& q = t.cells(i)[c];
            same = same && p.min == q.min && p.max == q.max && p.mean == q.mean && p.count == q.count;
        }
        if (!same) ++differing;
        EXPECT_TRUE(same) << what << " slot " << i;
    }
    for (int i = 0; i < kMaxFormats; ++i) {
        const FormatRecord& p = a.formats.records[std::size_t(i)];
        const FormatRecord& q = b.formats.records[std::size_t(i)];
        EXPECT_EQ(p.signature, q.signature) << what << " format " << i;
        EXPECT_EQ(p.firstLine, q.firstLine) << what << " format " << i;
        EXPECT_EQ(p.lastLine, q.lastLine) << what << " format " << i;
        EXPECT_EQ(p.firstLineNumber, q.firstLineNumber) << what << " format " << i;
        EXPECT_EQ(p.lastLineNumber, q.lastLineNumber) << what << " format " << i;
        EXPECT_EQ(p.lineCount, q.lineCount) << what << " format " << i;
    }
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(LoaderSplit, ExampleFilesReadInStretchesAsInOnePass) {
    const char* env = std::getenv("VORN_SOURCE_DIR");
    const std::string examples = env ? std::string(env) + "/viewer/examples/" : VORN_VIEWER_EXAMPLES "/";
    for (const char* name : {"vornlog.adc", "slashed-ms.adc"}) {
        const std::string path = examples + name;
        const Loaded one = single(path);
        const std::int64_t length = std::int64_t(readAll(path).size());
        for (int parts : {2, 3, 7}) {
            LoadSplit split;
            for (int k = 1; k < parts; ++k) split.at.push_back(length * k / parts + k);
            const Loaded many = load(path, split);
            EXPECT_GT(many.report.parts, 1) << name;
            expectSame(one, many, std::string(name) + " in " + std::to_string(parts));
        }
    }
}

// 40,000 lines (so a slot holds several lines and most guesses hold): continuation lines every
// seventh line, a second format from the middle on (the several-formats warning), comments (one
// longer than a line may be) and a line of text. The split falls at every offset around the comment,
// inside a data line, around the first line of the second format and in a continuation line.
TEST(LoaderSplit, GeneratedFileSplitAnywhere) {
    ScratchDir dir;
    GenOptions o;
    o.lines = 40000;
    o.mixed = true;
    o.continuationEvery = 7;
    o.milliseconds = true;
    std::string text;
    std::int64_t commentAt = 0, dataLineAt = 0, formatAt = 0, continuationAt = 0;
    for (std::int64_t i = 0; i < o.lines; ++i) {
        if (i == 9000) {
            commentAt = std::int64_t(text.size());
            text += "# a note the board wrote: " + std::string(700, 'x') + "\n# and 21.5;22\nboard restarted\n";
        }
        if (i == 14000) dataLineAt = std::int64_t(text.size());
        if (i == o.lines / 2) formatAt = std::int64_t(text.size());
        if (i == 30002 && i % o.continuationEvery == 0) continuationAt = std::int64_t(text.size());
        if (i == 30002 && continuationAt == 0) continuationAt = std::int64_t(text.size());
        text += generatedLine(o, i) + "\n";
    }
    const std::string path = dir.write("split.adc", text);
    const Loaded one = single(path);
    ASSERT_EQ(one.state.lineCount, o.lines);
    ASSERT_EQ(one.formats.used(), 3);  // two data formats and the text line after the comments

    int guessesHeld = 0, readAgain = 0;
    for (std::int64_t around : {commentAt, commentAt + 360, dataLineAt, formatAt, continuationAt}) {
        for (std::int64_t d : {-1, 0, 1, 2, 5, 17, 40, 71}) {
            LoadSplit split;
            split.at = {around + d};
            const Loaded two = load(path, split);
            ASSERT_EQ(two.report.parts, 2) << around + d;
            readAgain += two.report.readAgain;
            guessesHeld += two.report.parts - 1 - two.report.readAgain;
            expectSame(one, two, "split at " + std::to_string(around + d));
        }
    }
    EXPECT_GT(guessesHeld, 20);

    // Several stretches at once, one of them starting inside the long comment.
    LoadSplit split;
    split.at = {formatAt / 3, commentAt + 100, dataLineAt + 9, formatAt - 3, continuationAt + 1};
    expectSame(one, load(path, split), "six stretches");
    // A small file in stretches of a few lines each: every guess fails and each stretch is read
    // again after the one before it.
    GenOptions small = o;
    small.lines = 300;
    ASSERT_TRUE(writeDataFile(dir.file("small.adc"), small));
    const Loaded smallOne = single(dir.file("small.adc"));
    LoadSplit fine;
    for (std::int64_t at = 500; at < 15000; at += 1111) fine.at.push_back(at);
    const Loaded smallMany = load(dir.file("small.adc"), fine);
    EXPECT_GT(smallMany.report.readAgain, 0);
    expectSame(smallOne, smallMany, "small file");
}
