/*
 * Checks the loader against files whose contents are known line by line, mostly built with the
 * datagen helpers, so expected results are recomputed by brute force from generatedValue and
 * generatedTime. The GeneratedFile fixture writes and fully loads one 300,000-line file once;
 * three tests then read the same Loader, and the zoom test changes its zoom table while leaving
 * the statistics and overview as loaded. The other tests each build a fresh Loader per file. Tests
 * that check host-visible output fill LoaderSinks with lambdas that capture the status text,
 * posted commands or published state.
 */
#include "loader.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "datagen.h"
#include "test_files.h"

using namespace vorn::viewer;
using vorn::viewer::testing::ScratchDir;

namespace {

// Parses the leading number with from_chars, which never throws; text that doesn't start with a
// number leaves v at 0.
double parsed(const std::string& text) {
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// Brute-force accumulator for one column. min and max start at ±1e300, so the first add replaces
// both.
struct Expected {
    std::int64_t count = 0;
    double min = 1e300, max = -1e300, sum = 0;
    void add(double v) {
        ++count;
        min = std::min(min, v);
        max = std::max(max, v);
        sum += v;
    }
};

// One generated file of 300,000 lines, loaded once for the tests that share it.
class GeneratedFile : public ::testing::Test {
protected:
    // Runs once before the three GeneratedFile tests. The scratch directory and the loader live
    // behind raw pointers until TearDownTestSuite, so every test sees the same loaded state. The
    // loader gets empty sinks, so the tests read only its own state.
    static void SetUpTestSuite() {
        dir_ = new ScratchDir;
        opts_.lines = 300000;
        opts_.columns = 4;
        path_ = dir_->file("big.adc");
        ASSERT_TRUE(writeDataFile(path_, opts_));
        loader_ = new Loader(LoaderSinks{});
        ASSERT_TRUE(loader_->fullLoad(path_));
    }
    static void TearDownTestSuite() {
        delete loader_;
        delete dir_;
    }
    static ScratchDir* dir_;
    static GenOptions opts_;
    static std::string path_;
    static Loader* loader_;
};
ScratchDir* GeneratedFile::dir_ = nullptr;
GenOptions GeneratedFile::opts_;
std::string GeneratedFile::path_;
Loader* GeneratedFile::loader_ = nullptr;

}  // namespace

TEST_F(GeneratedFile, StatisticsAreExact) {
    const DataFileState& st = loader_->state();
    EXPECT_EQ(st.lineCount, opts_.lines);
    EXPECT_EQ(st.badCells, 0);
    EXPECT_EQ(st.first, generatedTime(opts_, 0));
    EXPECT_EQ(st.last, generatedTime(opts_, opts_.lines - 1));
    ASSERT_EQ(st.columns.size(), 4u);
    EXPECT_EQ(st.columns[0].name, "temp");
    EXPECT_EQ(st.columns[3].name, "volt");
    for (int c = 0; c < 4; ++c) {
        Expected e;
        std::int64_t hundredths = 0;  // the exact sum: the values have two decimals
        for (std::int64_t i = 0; i < opts_.lines; ++i) {
            const std::string text = generatedValue(c, i, opts_.seed);
            e.add(parsed(text));
            std::string digits = text;
            // Drops the decimal point to get an integer count of hundredths: "21.57" becomes 2157
            // and "-3.05" becomes -305. Every generated value has a point.
            digits.erase(digits.find('.'), 1);
            hundredths += std::stoll(digits);
        }
        const ColumnRecord& col = st.columns[c];
        // Fields count from 0 at the stamp, and each column is a name followed by its value. So
        // column 0's value is field 2 (after "temp=" at 1), column 1's is field 4, and column 3's
        // is field 8.
        EXPECT_EQ(col.fieldIndex, 2 * c + 2);
        EXPECT_EQ(col.min, e.min) << c;
        EXPECT_EQ(col.max, e.max) << c;
        // The mean of the exact sum, correctly rounded (no drift from adding a million doubles).
        EXPECT_EQ(col.mean, double(hundredths) / double(100 * e.count)) << c;
        // The axis bounds low and high must enclose the data range. The test checks only the
        // enclosure, not their exact values.
        EXPECT_LE(col.low, col.min);
        EXPECT_GE(col.high, col.max);
    }
    // "all" adds a 2% margin to the span of the data, truncated to a TimeStamp. A first-to-last
    // span of 1,000,000 gives 1,020,000.
    EXPECT_EQ(st.fullSpan, TimeStamp(double(st.last - st.first) * 1.02));
    EXPECT_EQ(st.loadedLength, st.fileLength);
}

TEST_F(GeneratedFile, OverviewSlotsCoverTheFile) {
    const DataFileState& st = loader_->state();
    const SlotTable& t = *st.overview;
    // Upper bound: a regular slot table holds at most kOverviewCapacity slots. The extra slot
    // holds the lines after the last regular slot.
    ASSERT_GT(t.count(), 5000);
    ASSERT_LE(t.count(), kOverviewCapacity + 1);
    std::int64_t total[4] = {};
    double mn[4], mx[4];
    std::fill(mn, mn + 4, 1e300);
    std::fill(mx, mx + 4, -1e300);
    for (int i = 0; i < t.count(); ++i) {
        if (i > 0) {
            // File positions rise strictly from slot to slot, while times may repeat but never
            // fall.
            ASSERT_GT(t.position(i), t.position(i - 1)) << i;
            ASSERT_GE(t.time(i), t.time(i - 1)) << i;
        }
        for (int c = 0; c < 4; ++c) {
            const SlotCell& cell = t.cells(i)[c];
            // Summing counts over all slots must give the line count, so each line lands in
            // exactly one slot.
            total[c] += cell.count;
            mn[c] = std::min(mn[c], cell.min);
            mx[c] = std::max(mx[c], cell.max);
        }
    }
    EXPECT_EQ(t.time(t.count() - 1), st.last) << "the lines after the last regular slot are kept";
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(total[c], opts_.lines) << c;
        EXPECT_EQ(mn[c], st.columns[c].min) << c;
        EXPECT_EQ(mx[c], st.columns[c].max) << c;
    }
    // A time before the first line maps to the start of the file: position 0 and time 0.
    SlotRef r = slotLookupStart(t, st.first - 1);
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(r.time, 0);
    // A time past the last line ends the read at the file's length.
    EXPECT_EQ(slotLookupEnd(t, st.last + 1, st.fileLength), st.fileLength);
    // An exact slot time finds that slot. A time just after it ends the read at the next slot's
    // position.
    r = slotLookupStart(t, t.time(100));
    EXPECT_EQ(r.time, t.time(100));
    EXPECT_EQ(slotLookupEnd(t, t.time(100) + 1, st.fileLength), t.position(101));
}

TEST_F(GeneratedFile, ZoomLoadMatchesBruteForce) {
    // Taken as a copy, since zoomLoad rewrites the loader's state on each pass.
    const DataFileState before = loader_->state();
    for (double at : {0.0, 0.4, 0.99}) {
        // Each period is 1% of the data's span, starting at 0%, 40% and 99% of it. At 99% the
        // period runs to the last line.
        TimeStamp span = (before.last - before.first) / 100;
        TimeStamp start = before.first + TimeStamp(double(before.last - before.first) * at);
        ASSERT_TRUE(loader_->zoomLoad(start, span));
        const SlotTable& z = *loader_->state().zoom;
        ASSERT_GT(z.count(), 100);
        ASSERT_LE(z.count(), kZoomCapacity + 1);
        // The lines from the period's start through the first line after its end.
        Expected e[4];
        for (std::int64_t i = 0; i < opts_.lines; ++i) {
            TimeStamp t = generatedTime(opts_, i);
            if (t < start) continue;
            for (int c = 0; c < 4; ++c) e[c].add(parsed(generatedValue(c, i, opts_.seed)));
            // The break comes after the first line past the period's end has been added, so that
            // line is counted as the zoom load counts it.
            if (t > start + span) break;
        }
        for (int c = 0; c < 4; ++c) {
            Expected got;
            double sum = 0;
            got.min = 1e300;
            got.max = -1e300;
            for (int i = 0; i < z.count(); ++i) {
                const SlotCell& cell = z.cells(i)[c];
                got.count += cell.count;
                got.min = std::min(got.min, cell.min);
                got.max = std::max(got.max, cell.max);
                // The sum is rebuilt from mean times count, so it is only compared within a
                // relative tolerance of 1e-6, unlike count, min and max.
                sum += cell.mean * cell.count;
                if (i > 0) {
                    ASSERT_GE(z.time(i), z.time(i - 1));
                }
            }
            EXPECT_EQ(got.count, e[c].count) << at << " col " << c;
            EXPECT_EQ(got.min, e[c].min) << at << " col " << c;
            EXPECT_EQ(got.max, e[c].max) << at << " col " << c;
            EXPECT_NEAR(sum, e[c].sum, 1e-6 * std::max(1.0, std::abs(e[c].sum)));
        }
        EXPECT_GE(z.time(0), start);
        // The zoomReading flag must be clear once zoomLoad has returned.
        EXPECT_FALSE(loader_->state().zoomReading);
    }
}

TEST(Loader, EveryStampFormLoads) {
    ScratchDir dir;
    struct Case {
        const char* name;
        GenOptions o;
    };
    GenOptions ymd, dmy, mdy, timeOnly, cont, tabs, plain;
    dmy.form = StampForm::DayFirst;
    mdy.form = StampForm::MonthFirst;
    mdy.stepMs = 86400000;  // the month stays while the day grows
    timeOnly.form = StampForm::TimeOnly;
    timeOnly.lines = 500;
    cont.milliseconds = true;
    cont.continuationEvery = 4;
    tabs.separator = '\t';
    plain.names = false;
    plain.separator = ' ';
    const Case cases[] = {{"ymd", ymd},   {"dmy", dmy},   {"mdy", mdy},    {"time", timeOnly},
                          {"cont", cont}, {"tabs", tabs}, {"plain", plain}};
    for (auto c : cases) {
        // c is a copy, so cases stays unchanged. Only a line count still at 1000 is raised to
        // 3000; the 500 lines of timeOnly are kept.
        if (c.o.lines == 1000) c.o.lines = 3000;
        std::string p = dir.file(std::string(c.name) + ".adc");
        ASSERT_TRUE(writeDataFile(p, c.o));
        Loader l{LoaderSinks{}};
        ASSERT_TRUE(l.fullLoad(p)) << c.name;
        const DataFileState& st = l.state();
        EXPECT_EQ(st.lineCount, c.o.lines) << c.name;
        EXPECT_EQ(st.badCells, 0) << c.name;
        EXPECT_EQ(st.first, generatedTime(c.o, 0)) << c.name;
        EXPECT_EQ(st.last, generatedTime(c.o, c.o.lines - 1)) << c.name;
        EXPECT_EQ(st.columns.size(), std::size_t(c.o.columns)) << c.name;
        EXPECT_EQ(st.hasMilliseconds, c.o.milliseconds) << c.name;
        EXPECT_EQ(l.formats().used(), 1) << c.name;  // continuation lines are no other format
    }
}

TEST(Loader, TwoFormatsGiveTheWarningText) {
    ScratchDir dir;
    // Three lines of one shape, then one with the hum pair missing. That last line makes a second
    // format record and counts as one bad cell.
    std::string path = dir.write("mixed.adc", "2008:03:05 14:07:09;temp=;21.5;hum=;40\n"
                                              "2008:03:05 14:07:10;temp=;21.6;hum=;41\n"
                                              "2008:03:05 14:07:11;temp=;21.7;hum=;42\n"
                                              "2008:03:05 14:07:12;temp=;21.8\n");
    Loader l{LoaderSinks{}};
    ASSERT_TRUE(l.fullLoad(path));
    EXPECT_EQ(l.formats().used(), 2);
    EXPECT_EQ(l.state().badCells, 1);
    // The warning gives each format's first line number, last line number and line total, then the
    // text of its first and last lines. Format 2, having a single line, prints that line once.
    EXPECT_EQ(formatWarningText(l.formats(), path),
              "Erreur\n"
              "Le fichier utilise plusieurs formats de données differents\n"
              "Le logiciel ne peut pas traiter toutes les données correctement\n"
              "Effacer toutes les données dans le fichier " +
                  path +
                  " avant d'enregistrer d'autres données\n"
                  "Vous pouvez egalement effacer des lignes avec l'editeur de texte\n\n"
                  "Format 1: 1.ligne: 1, dernière ligne: 3, total lignes: 3\n"
                  "\t2008:03:05 14:07:09;temp=;21.5;hum=;40\n"
                  "\t2008:03:05 14:07:11;temp=;21.7;hum=;42\n\n"
                  "Format 2: 1.ligne: 4, dernière ligne: 4, total lignes: 1\n"
                  "\t2008:03:05 14:07:12;temp=;21.8\n\n");
}

TEST(Loader, FailuresAndSmallFiles) {
    ScratchDir dir;
    std::string status;
    int commands = 0;
    LoaderSinks sinks;
    sinks.statusText = [&](const std::string& s) { status = s; };
    // Counts only the posts of CmdFullLoadDone; other commands are ignored.
    sinks.postCommand = [&](int c) { commands += c == CmdFullLoadDone; };

    Loader l(sinks);
    std::string missing = dir.file("missing.adc");
    // A file that can't be opened makes fullLoad return false, and the status names the path.
    EXPECT_FALSE(l.fullLoad(missing));
    EXPECT_EQ(status, "erreur open " + missing);

    // No line has a stamp, so there is no data.
    EXPECT_FALSE(l.fullLoad(dir.write("nodata.adc", "header\nno stamp here\n")));
    EXPECT_EQ(status, "0 lignes de données");
    // A stamp with no numeric cell gives no column, so again no data lines.
    EXPECT_FALSE(l.fullLoad(dir.write("nocols.adc", "2008:03:05 14:07:09;a;b\n")));
    EXPECT_EQ(status, "0 lignes de données");
    // A line stamped 1999 also loads as zero data lines.
    EXPECT_FALSE(l.fullLoad(dir.write("old.adc", "1999:12:31 23:59:59;1\n")));
    EXPECT_EQ(status, "0 lignes de données");
    // None of the failed loads posted the done command.
    EXPECT_EQ(commands, 0);

    // The comment line is skipped. One data line gives one slot and a zero span, and the status
    // shows the same stamp as first and last.
    ASSERT_TRUE(l.fullLoad(dir.write("one.adc", "# logger\n2008:03:05 14:07:09;5\n")));
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(l.state().overview->count(), 1);
    EXPECT_EQ(l.state().fullSpan, 0);
    EXPECT_EQ(status, "1 lignes\r\nde 05Mar2008 14:07:09\r\nà  05Mar2008 14:07:09");

    // A line over 498 characters is cut; its rest is no line of its own.
    std::string longLine = "2008:03:05 14:07:09;1;" + std::string(1500, '7') + "\n";
    ASSERT_TRUE(l.fullLoad(dir.write("long.adc", longLine + "2008:03:05 14:07:10;2;3\n" + longLine)));
    // Three lines are counted: the rest of each cut line adds neither a line nor a format.
    EXPECT_EQ(l.state().lineCount, 3);
    EXPECT_EQ(l.formats().used(), 1);

    // Comma decimals with ';', clamping, and words that only look like numbers.
    ASSERT_TRUE(l.fullLoad(dir.write("values.adc", "2008:03:05 14:07:09;info=;nan;x;-2\n"
                                                   "2008:03:05 14:07:10;info=;21,5;x;1e9\n")));
    ASSERT_EQ(l.state().columns.size(), 2u);
    EXPECT_EQ(l.state().columns[0].name, "info");
    // With ';' as separator, "21,5" reads as 21.5.
    EXPECT_EQ(l.state().columns[0].max, 21.5);
    // 1e9 is stored clamped to 21474836.
    EXPECT_EQ(l.state().columns[1].max, 21474836);
    // "nan" is the single bad cell; "-2" and "1e9" both count as values.
    EXPECT_EQ(l.state().badCells, 1);
}

TEST(Loader, ReadsBeyondTwoGigabytes) {
    ScratchDir dir;
    std::string p = dir.file("sparse.adc");
    // 3 GiB, past 2^31, so offsets and lengths must be 64-bit.
    const std::int64_t far = 3LL << 30;
    const char line[] = "2008:03:05 14:07:09;42\n";
    {
        // Written past the end: a sparse file where the file system has them.
        std::ofstream out(p, std::ios::binary);
        // Seeking past the end and writing leaves zero bytes before the line. The reader seeks
        // straight over them.
        out.seekp(std::streamoff(far));
        out.write(line, sizeof line - 1);
        ASSERT_TRUE(out.good());
    }
    LineReader r;
    ASSERT_TRUE(r.open(p));
    EXPECT_EQ(r.fileLength(), far + std::int64_t(sizeof line - 1));
    ASSERT_TRUE(r.seek(far));
    std::string_view got;
    ASSERT_TRUE(r.next(got));
    EXPECT_EQ(got, "2008:03:05 14:07:09;42");
    // lineStart is the offset where the line begins. position is past its newline: the line is 23
    // bytes, as sizeof counts the terminating nul.
    EXPECT_EQ(r.lineStart(), far);
    EXPECT_EQ(r.position(), far + std::int64_t(sizeof line - 1));
    // The end of the file gives no further line.
    EXPECT_FALSE(r.next(got));
}

TEST(Loader, ExampleFilesLoad) {
    const char* env = std::getenv("VORN_SOURCE_DIR");
    // Example files come from VORN_SOURCE_DIR when set, otherwise from the path compiled in as
    // VORN_VIEWER_EXAMPLES.
    const std::string examples = env ? std::string(env) + "/viewer/examples/" : VORN_VIEWER_EXAMPLES "/";
    struct Case {
        const char* file;
        std::int64_t lines;
        std::size_t columns;
    };
    for (const Case& c : {Case{"vornlog.adc", 1440, 4}, Case{"slashed-ms.adc", 600, 3}}) {
        Loader l{LoaderSinks{}};
        ASSERT_TRUE(l.fullLoad(examples + c.file)) << c.file;
        EXPECT_EQ(l.state().lineCount, c.lines) << c.file;
        EXPECT_EQ(l.state().badCells, 0) << c.file;
        EXPECT_EQ(l.state().columns.size(), c.columns) << c.file;
        EXPECT_EQ(l.formats().used(), 1) << c.file;
    }
}

// Slashed dates read whatever date order the previous file left: the scan takes the first line in
// either order, so every line of the file loads.
TEST(Loader, DateOrderOfThePreviousFileLosesNoLines) {
    ScratchDir dir;
    // Writes one line per day from start in the given date form, and returns the path with its
    // options for the later checks.
    auto daily = [&](const char* name, StampForm form, DateParts start, std::int64_t lines) {
        GenOptions o;
        o.form = form;
        o.start = toTimeStamp(start);
        o.stepMs = 86400000;
        o.lines = lines;
        std::string p = dir.file(name);
        EXPECT_TRUE(writeDataFile(p, o));
        return std::make_pair(p, o);
    };
    const auto monthFirst = daily("mdy.adc", StampForm::MonthFirst, {8, 12, 20, 0, 0, 0, 0}, 30);  // 12/20/2008
    const auto dayFirst = daily("dmy.adc", StampForm::DayFirst, {8, 12, 25, 0, 0, 0, 0}, 20);      // 25/12/2008
    const auto yearFirst = daily("ymd.adc", StampForm::YearFirst, {8, 3, 5, 0, 0, 0, 0}, 10);
    struct Case {
        const char* name;
        const std::pair<std::string, GenOptions>* previous;
        const std::pair<std::string, GenOptions>& file;
        int order;
        const char* status;
    };
    // When previous is set, that file is loaded first on the same Loader, so its date order is in
    // effect when the second file is scanned.
    const Case cases[] = {
        {"month-first alone", nullptr, monthFirst, OrderMonthFirst, "30 lignes\r\nde 20Dec2008 00:00:00"},
        {"day-first alone", nullptr, dayFirst, OrderDayFirst, "20 lignes\r\nde 25Dec2008 00:00:00"},
        {"day-first after month-first", &monthFirst, dayFirst, OrderDayFirst, "20 lignes\r\nde 25Dec2008 00:00:00"},
        {"month-first after day-first", &dayFirst, monthFirst, OrderMonthFirst, "30 lignes\r\nde 20Dec2008 00:00:00"},
        {"month-first after year-first", &yearFirst, monthFirst, OrderMonthFirst, "30 lignes\r\nde 20Dec2008 00:00:00"},
    };
    for (const Case& c : cases) {
        std::string status;
        LoaderSinks sinks;
        sinks.statusText = [&](const std::string& s) { status = s; };
        Loader l(sinks);
        if (c.previous) {
            ASSERT_TRUE(l.fullLoad(c.previous->first)) << c.name;
        }
        ASSERT_TRUE(l.fullLoad(c.file.first)) << c.name;
        const GenOptions& o = c.file.second;
        const DataFileState& st = l.state();
        EXPECT_EQ(st.dateOrder, c.order) << c.name;
        EXPECT_EQ(st.lineCount, o.lines) << c.name;
        EXPECT_EQ(st.badCells, 0) << c.name;
        EXPECT_EQ(st.first, generatedTime(o, 0)) << c.name;
        EXPECT_EQ(st.last, generatedTime(o, o.lines - 1)) << c.name;
        ASSERT_GT(st.overview->count(), 0) << c.name;
        EXPECT_EQ(st.overview->time(0), generatedTime(o, 0)) << c.name;
        EXPECT_EQ(st.overview->cells(0)[0].min, parsed(generatedValue(0, 0, o.seed))) << c.name;
        // rfind with position 0 only matches at the start, so this checks that the status begins
        // with the expected line count and first stamp.
        EXPECT_EQ(status.rfind(c.status, 0), 0u) << c.name << ": " << status;
    }
}

// Notes after the data: the last 200000 bytes hold no data line, yet "all" spans the data.
TEST(Loader, FullPeriodReachesTheLastLineBeforeTrailingNotes) {
    ScratchDir dir;
    GenOptions o;
    o.lines = 500;
    std::string text;
    for (std::int64_t i = 0; i < o.lines; ++i) text += generatedLine(o, i) + "\n";
    const std::string note = "# maintenance note: sensor cleaned, nothing logged here\n";
    const std::size_t dataBytes = text.size();
    while (text.size() - dataBytes < 250000) text += note;
    const std::string path = dir.write("notes.adc", text);
    TimeStamp publishedEnd = 0;
    LoaderSinks sinks;
    // Called at every refresh point, so publishedEnd ends as the end of "all" in the last
    // published state.
    sinks.publish = [&](const DataFileState& s) { publishedEnd = s.fullStart + s.fullSpan; };
    Loader l(sinks);
    ASSERT_TRUE(l.fullLoad(path));
    const DataFileState& st = l.state();
    const TimeStamp first = generatedTime(o, 0), last = generatedTime(o, o.lines - 1);
    EXPECT_EQ(st.lineCount, o.lines);
    EXPECT_EQ(st.first, first);
    EXPECT_EQ(st.last, last);
    EXPECT_GT(st.fullSpan, 0);
    EXPECT_LE(st.fullStart, first);
    const TimeStamp end = st.fullStart + st.fullSpan;
    EXPECT_GE(end, last);
    // The margin is at most 2% of the data span, matching the 1.02 factor checked in
    // StatisticsAreExact.
    EXPECT_LE(end - last, (last - first) / 50) << "ends at the last data line, with the usual margin";
    EXPECT_EQ(publishedEnd, end) << "the published state carries it";
}

// Line numbers of the format records are 64-bit: a file past 2^31 lines names its lines right.
TEST(FormatRecords, LineNumbersPastTwoToThe31) {
    FormatTable t;
    std::string sig;
    // Both line numbers are past 2^31, and the second is past 2^32.
    const std::int64_t far = 3000000000LL, farther = 5000000001LL;
    // 19 is the length of the stamp "2008:03:05 14:07:09" at the start of each line. The first two
    // lines share a shape and fill record 0.
    t.classify(lineSignature("2008:03:05 14:07:09;1", 19, ';', sig), "2008:03:05 14:07:09;1", far);
    t.classify(lineSignature("2008:03:05 14:07:10;2", 19, ';', sig), "2008:03:05 14:07:10;2", farther);
    // An extra field gives a new signature, so this line opens record 1 at number farther + 1.
    t.classify(lineSignature("2008:03:05 14:07:11;2;3", 19, ';', sig), "2008:03:05 14:07:11;2;3", farther + 1);
    EXPECT_EQ(t.records[0].firstLineNumber, far);
    EXPECT_EQ(t.records[0].lastLineNumber, farther);
    EXPECT_EQ(t.records[1].firstLineNumber, farther + 1);
    const std::string text = formatWarningText(t, "f.adc");
    EXPECT_NE(text.find("Format 1: 1.ligne: 3000000000, dernière ligne: 5000000001, total lignes: 2\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Format 2: 1.ligne: 5000000002, dernière ligne: 5000000002, total lignes: 1\n"),
              std::string::npos)
        << text;
}

TEST(Loader, FormatRecordsKeepTheTextOfTheirLastLine) {
    // Long runs of one shape (past the reader's buffer and the checks between lines), broken by
    // comments and by lines of a second shape, ending with either shape; read in one pass and in
    // stretches: each record names its last line, its number and its count.
    auto lineA = [](int k) {
        // The stamp is k seconds into the day and the values vary with k, so successive lines
        // differ while keeping the same shape.
        char text[96];
        std::snprintf(text, sizeof text, "2008:03:05 %02d:%02d:%02d;temp=;%d.%02d;hum=;-%d", k / 3600 % 24, k / 60 % 60,
                      k % 60, k % 97, k % 100, k % 1000);
        return std::string(text);
    };
    // Shape B has a single name/value pair, and its seconds count up from 10.
    auto lineB = [](int k) { return "2008:03:06 00:00:" + std::to_string(10 + k) + ";temp=;" + std::to_string(k); };
    for (bool endsWithB : {false, true}) {
        std::string text;
        std::int64_t number = 0, countA = 0, lastNumberA = 0, lastNumberB = 0;
        std::string lastA, lastB;
        // Every line raises the line number, comments included (shape 0), so the numbers are the
        // file's physical line numbers. Only shapes 1 and 2 update the expectations.
        auto add = [&](const std::string& line, int shape) {
            text += line + "\n";
            ++number;
            if (shape == 1) {
                ++countA;
                lastA = line;
                lastNumberA = number;
            } else if (shape == 2) {
                lastB = line;
                lastNumberB = number;
            }
        };
        // 12,000 lines of shape A, so a single run of one shape reaches past the reader's buffer.
        for (int k = 0; k < 12000; ++k) add(lineA(k), 1);
        add("# a comment between runs", 0);
        for (int k = 12000; k < 21000; ++k) add(lineA(k), 1);
        for (int k = 0; k < 3; ++k) add(lineB(k), 2);
        for (int k = 21000; k < 26000; ++k) add(lineA(k), 1);
        if (endsWithB)
            for (int k = 3; k < 5; ++k) add(lineB(k), 2);
        ScratchDir dir;
        const std::string path = dir.write("runs.adc", text);
        const std::int64_t size = std::int64_t(text.size());
        // The file is read in one pass, in two stretches, and in four.
        for (const std::vector<std::int64_t>& at : {std::vector<std::int64_t>{},
                                                    std::vector<std::int64_t>{size / 2},
                                                    {size / 5, size / 2 + 33, size - 200}}) {
            Loader l{LoaderSinks{}};
            LoadSplit split;
            // A minPartBytes of 1 lets the small stretches stand. parts is 1 for the single pass
            // and 0 when offsets are given in at.
            split.minPartBytes = 1;
            split.parts = at.empty() ? 1 : 0;
            split.at = at;
            l.setSplit(split);
            ASSERT_TRUE(l.fullLoad(path));
            const std::string what = std::string(endsWithB ? "ends with B" : "ends with A") + ", " +
                                     std::to_string(at.size() + 1) + " stretches";
            const FormatRecord& a = l.formats().records[0];
            const FormatRecord& b = l.formats().records[1];
            EXPECT_EQ(a.firstLine, lineA(0)) << what;
            EXPECT_EQ(a.lastLine, lastA) << what;
            EXPECT_EQ(a.lastLineNumber, lastNumberA) << what;
            EXPECT_EQ(a.lineCount, countA) << what;
            EXPECT_EQ(b.firstLine, lineB(0)) << what;
            EXPECT_EQ(b.lastLine, lastB) << what;
            EXPECT_EQ(b.lastLineNumber, lastNumberB) << what;
            // Shape B has 3 lines, or 5 when the file ends with two more.
            EXPECT_EQ(b.lineCount, endsWithB ? 5 : 3) << what;
        }
    }
}
