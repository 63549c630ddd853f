// The factory test's report file: one line per run, a header when the file is new, nothing lost
// from the lines before, board texts that cannot break the columns.
#include "factory/factory_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends byte for byte for the exact comparisons below; a file that cannot be
// opened reads as empty.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A passing model S run: state 2 is passed and 0 is unjudged, and index 2 stays unjudged because
// the line below expects "n/a" for it under model S.
FactoryReport goodS() {
    FactoryReport r;
    r.when = 1'797'000'000;
    r.board = "VornLog S v1404";
    r.model = 'S';
    r.checks.state = {2, 2, 0, 2, 2, 2, 2};
    r.checks.value = {"998 236 23", "dr=0", "", "16 channels", "ad=0", "2026:12:16 09:00:02", "t=24 v=12.100"};
    r.passed = true;
    return r;
}

TEST(FactoryReport, LineHoldsEveryCheck) {
    const std::string line = factoryReportLine(goodS());
    // The time column is left out of the search, so the expected text starts at the board column.
    EXPECT_NE(line.find(",VornLog S v1404,S,PASS,pass,998 236 23,pass,dr=0,n/a,,pass,16 channels,pass,ad=0,pass,"
                        "2026:12:16 09:00:02,pass,t=24 v=12.100"),
              std::string::npos)
        << line;
    // Four leading columns give 3 commas and each check adds a verdict and a value column, so with
    // 7 checks both the line and the header have 17 commas; any comma leaking out of a value would
    // change the count.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 3 + 2 * kCheckCount);
    const std::string header = factoryReportHeader();
    EXPECT_EQ(header.rfind("time,board,model,result,file data,file data value,disk dr=0,", 0), 0u);
    EXPECT_EQ(std::count(header.begin(), header.end(), ','), 3 + 2 * kCheckCount);

    FactoryReport bad = goodS();
    bad.passed = false;
    bad.checks.state[kCheckResolution] = kCheckFailed;
    bad.checks.state[kCheckClock] = kCheckUnjudged;
    // This board text begins with a formula sign and holds a pipe, a comma, quotes and CR LF, all
    // of which must stay inside one quoted column.
    bad.board = "=cmd|x,\"y\"\r\n";
    const std::string badLine = factoryReportLine(bad);
    // Expected result: a leading apostrophe, doubled quotes, and CR and LF each turned into a
    // space, all inside one pair of quotes.
    EXPECT_NE(badLine.find(",\"'=cmd|x,\"\"y\"\"  \",S,FAIL,"), std::string::npos) << badLine;
    EXPECT_NE(badLine.find(",fail,16 channels,"), std::string::npos) << badLine;
    EXPECT_NE(badLine.find(",none,2026"), std::string::npos) << badLine;
    bad.checks.state[kCheckTemperature] = kCheckFailed;
    bad.checks.noAnswer[kCheckTemperature] = true;
    bad.checks.value[kCheckTemperature].clear();
    // A failed check flagged noAnswer with an empty value prints "no answer" instead of "fail".
    EXPECT_NE(factoryReportLine(bad).rfind(",no answer,"), std::string::npos);
    EXPECT_EQ(badLine.find('\n'), std::string::npos);
}

TEST(FactoryReport, AppendsKeepingEarlierRuns) {
    // The folder is named by process id so parallel runs do not share a file; anything left over
    // from an earlier run is removed first.
    const fs::path dir = fs::temp_directory_path() / ("vorn_factory_report_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / kFactoryReportFile;

    ASSERT_TRUE(factoryReportAppend(file.string(), goodS()).ok);
    FactoryReport second = goodS();
    second.passed = false;
    ASSERT_TRUE(factoryReportAppend(file.string(), second).ok);
    std::string text = readAll(file);
    // The header is written only once, and every line ends in "\n".
    EXPECT_EQ(text,
              factoryReportHeader() + "\n" + factoryReportLine(goodS()) + "\n" + factoryReportLine(second) + "\n");

    // A file whose last line has no line end keeps it whole.
    std::ofstream(file, std::ios::binary) << "earlier";
    ASSERT_TRUE(factoryReportAppend(file.string(), goodS()).ok);
    // An existing file gets a line end added after its last line and no new header.
    EXPECT_EQ(readAll(file), "earlier\n" + factoryReportLine(goodS()) + "\n");

    // No folder: a failure, nothing claimed.
    const ReportWrite missing = factoryReportAppend((dir / "no" / kFactoryReportFile).string(), goodS());
    EXPECT_FALSE(missing.ok);
    // A missing folder gives ok false with a nonzero errno and no file.
    EXPECT_NE(missing.error, 0);
    fs::remove_all(dir);
}

}  // namespace
