// The production record of the factory test: every run adds one line to "factory-test.csv" in the
// start folder (board identity, time, each check's verdict and value, overall PASS or FAIL), and
// the terminal view gets a one-line summary. Both are made when the run has ended, from the same
// copy of the check states that the lamp shows.
//
// factoryReportLine formats (pure); factoryReportAppend reads the file, adds the line (after a
// header when the file is new) and writes it whole through the atomic writer, so a crash never
// leaves half a report and an unreadable file is never overwritten.
#pragma once

#include <ctime>
#include <string>

#include "factory/factory_judge.h"

inline constexpr const char* kFactoryReportFile = "factory-test.csv";

struct FactoryReport {
    std::time_t when = 0;  // the start of the run
    std::string board;     // the board's identity line
    char model = 0;
    FactoryChecks checks;
    bool passed = false;
};

// "time,board,model,result,file data,file data value,..." (no line end).
std::string factoryReportHeader();
// One CSV line (no line end); board texts are quoted and never start a spreadsheet formula.
std::string factoryReportLine(const FactoryReport& report);
// "pass", "fail", "no answer" (failed: the run ended before its answer came), "none" (not judged)
// or "n/a" (not judged, not shown for the model).
std::string factoryCheckVerdict(const FactoryChecks& checks, int index, char model);

struct ReportWrite {
    bool ok = false;
    int error = 0;  // errno of the step that failed
};
// Appends the report's line to the file at path.
ReportWrite factoryReportAppend(const std::string& path, const FactoryReport& report);
