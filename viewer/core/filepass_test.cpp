/*
 * Tests the file passes against a generated data file loaded with the loader. A CSV export must
 * hold exactly the lines of its period, with the right stamp and first value, and a missing file
 * must fail with the open error. The pixel table must hold every line of the period once plus the
 * line before and the line after, and time arguments must parse in the file's formats and in ISO
 * form.
 */
#include "filepass.h"

#include <sstream>

#include <gtest/gtest.h>

#include "datagen.h"
#include "loader.h"
#include "test_files.h"

using namespace vorn::viewer;
using namespace vorn::viewer::testing;

namespace {

// Splits on '\n'; getline yields no empty last element for a final newline, so a row count equals
// the number of lines written.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

TEST(FilePass, CsvOfAPeriodHoldsExactlyItsLines) {
    ScratchDir dir;
    GenOptions gen;
    gen.lines = 20000;
    gen.columns = 2;
    const std::string path = dir.file("log.adc");
    ASSERT_TRUE(writeDataFile(path, gen));
    Loader loader{LoaderSinks{}};
    ASSERT_TRUE(loader.fullLoad(path));
    const DataFileState& data = loader.state();
    // Lines 12345 .. 12399 inclusive.
    const TimeStamp from = generatedTime(gen, 12345), to = generatedTime(gen, 12399);
    std::ostringstream out;
    std::string error;
    // 12399 - 12345 + 1 = 55 data rows, and with the header the output has 56 lines.
    EXPECT_EQ(exportCsv(data, data.columns, from, to, out, error), 55);
    const auto rows = lines(out.str());
    ASSERT_EQ(rows.size(), 56u);
    EXPECT_EQ(rows[0], "time," + data.columns[0].name + "," + data.columns[1].name);
    DateParts p = toDateParts(from);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", 2000 + p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    double v0 = std::stod(generatedValue(0, 12345, gen.seed));
    EXPECT_EQ(rows[1].substr(0, 19), stamp);
    // The 19-character stamp and its comma end at offset 20, which holds only when the generated
    // file has no milliseconds.
    EXPECT_DOUBLE_EQ(std::stod(rows[1].substr(20, rows[1].find(',', 20) - 20)), v0);

    // Without an overview (whole file) and on a file that is gone.
    DataFileState gone = data;
    gone.path = dir.file("missing.adc");
    EXPECT_EQ(exportCsv(gone, data.columns, from, to, out, error), -1);
    // The message is the "VdErrOpen" text formatted with the path.
    EXPECT_EQ(error, "erreur open " + gone.path);
}

TEST(FilePass, PixelTableHoldsEveryLineOnce) {
    ScratchDir dir;
    GenOptions gen;
    gen.lines = 5000;
    gen.columns = 1;
    const std::string path = dir.file("log.adc");
    ASSERT_TRUE(writeDataFile(path, gen));
    Loader loader{LoaderSinks{}};
    ASSERT_TRUE(loader.fullLoad(path));
    const DataFileState& data = loader.state();
    PlotLayout l = computeLayout(1000, 400, 24, 1, {}, true);
    ViewState v;
    v.viewStart = generatedTime(gen, 1000);
    v.viewSpan = generatedTime(gen, 3000) - v.viewStart;
    std::string error;
    auto table = readPixelTable(data, data.columns, l, v, error);
    ASSERT_TRUE(table) << error;
    // The line before, the 2001 lines of the period, the line after.
    std::int64_t total = 0;
    for (int i = 0; i < table->count(); ++i) total += table->cells(i)[0].count;
    EXPECT_EQ(total, 2003);
    // The first slot is the line before the period alone.
    EXPECT_EQ(table->time(0), generatedTime(gen, 999));
    EXPECT_EQ(table->cells(0)[0].count, 1);
    EXPECT_EQ(table->time(table->count() - 1), generatedTime(gen, 3001));
    // Slot times must rise strictly, so no line is counted in two slots.
    for (int i = 1; i < table->count(); ++i) EXPECT_LT(table->time(i - 1), table->time(i));
    CurveResult curves;
    walkCurves(l, v, data.columns, data.options, nullptr, table.get(), false, curves);
    EXPECT_EQ(curves.emptyColumns, 0) << "every pixel column has lines";
}

TEST(FilePass, TimeArguments) {
    struct Case {
        const char* text;
        int order;
        bool ok;
        DateParts parts;
    };
    // A date in DateParts counts years from 2000, so {8, 3, 5, ...} is 5 March 2008. ".5" is 500
    // ms, a bare "." is rejected because the fraction needs a digit, and month 13 fails the range
    // check.
    const Case cases[] = {
        {"2008:03:05 14:07:09", OrderYearFirst, true, {8, 3, 5, 14, 7, 9, 0}},
        {"2008:03:05 14:07:09:250", OrderYearFirst, true, {8, 3, 5, 14, 7, 9, 250}},
        {"05/03/2008 14:07:09", OrderDayFirst, true, {8, 3, 5, 14, 7, 9, 0}},
        {"03/05/2008 14:07:09", OrderMonthFirst, true, {8, 3, 5, 14, 7, 9, 0}},
        {"2008-03-05T14:07:09", OrderYearFirst, true, {8, 3, 5, 14, 7, 9, 0}},
        {"2008-03-05T14:07:09.5", OrderYearFirst, true, {8, 3, 5, 14, 7, 9, 500}},
        {"2008-03-05T14:07:09.", OrderYearFirst, false, {}},
        {"2008-13-05T14:07:09", OrderYearFirst, false, {}},
        {"yesterday", OrderYearFirst, false, {}},
    };
    for (const Case& c : cases) {
        TimeStamp t = 0;
        EXPECT_EQ(parseTimeArgument(c.text, c.order, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t, toTimeStamp(c.parts)) << c.text;
        }
    }
}
