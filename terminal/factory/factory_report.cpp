/*
 * Writes the factory test report as CSV. The header names two columns per check, and each run adds
 * a row with the local time, board, model, PASS or FAIL, and, per check, its verdict and the value
 * that decided it. factoryReportAppend reads the whole file, puts the header first when the file
 * is new or empty, appends the row and writes everything back through writeFileAtomically. Every
 * free text passes through field.
 */
#include "factory/factory_report.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "core/date_text.h"
#include "platform/atomic_file.h"

namespace {

// A CSV field: control characters become blanks; quoted when it holds a comma or a quote; a
// leading '=', '+' or '@' gets a quote mark so that no spreadsheet runs it as a formula.
std::string field(const std::string& text) {
    std::string clean;
    // The unsigned cast keeps bytes from 128 up, such as UTF-8, and blanks only 0 to 31 and 127.
    for (char c : text) clean += static_cast<unsigned char>(c) < 32 || c == 127 ? ' ' : c;
    // The prefix comes before the quoting test, so "=1,2" becomes "'=1,2" and is then quoted as a
    // whole.
    if (!clean.empty() && (clean[0] == '=' || clean[0] == '+' || clean[0] == '@')) clean.insert(0, "'");
    if (clean.find_first_of(",\"") == std::string::npos) return clean;
    std::string quoted = "\"";
    for (char c : clean) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

std::string factoryCheckVerdict(const FactoryChecks& checks, int index, char model) {
    switch (checks.state[static_cast<std::size_t>(index)]) {
    case kCheckPassed:
        return "pass";
    case kCheckFailed:
        return checks.noAnswer[static_cast<std::size_t>(index)] ? "no answer" : "fail";
    default:
        // An unjudged check reads none when the model shows it and n/a when it does not.
        return factoryCheckShown(index, model) ? "none" : "n/a";
    }
}

std::string factoryReportHeader() {
    std::string header = "time,board,model,result";
    for (int i = 0; i < kCheckCount; ++i) {
        header += ",";
        header += field(factoryCheckName(i));
        header += ",";
        header += field(std::string(factoryCheckName(i)) + " value");
    }
    return header;
}

std::string factoryReportLine(const FactoryReport& report) {
    const LocalTime t = localTimeOf(report.when);
    char when[40];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    std::string line = when;
    line += "," + field(report.board);
    line += ",";
    if (report.model) line += report.model;
    line += report.passed ? ",PASS" : ",FAIL";
    for (int i = 0; i < kCheckCount; ++i) {
        line += "," + factoryCheckVerdict(report.checks, i, report.model);
        line += "," + field(report.checks.value[static_cast<std::size_t>(i)]);
    }
    return line;
}

ReportWrite factoryReportAppend(const std::string& path, const FactoryReport& report) {
    ReportWrite result;
    std::string contents;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            // A failed open may leave errno at 0, in which case EACCES is reported.
            result.error = errno ? errno : EACCES;
            return result;
        }
        std::ostringstream buffer;
        buffer << in.rdbuf();
        if (in.bad()) {
            result.error = EIO;
            return result;
        }
        contents = buffer.str();
    } else if (errno != ENOENT) {
        result.error = errno;
        return result;
    }
    if (contents.empty()) contents = factoryReportHeader() + "\n";
    else if (contents.back() != '\n')
        contents += '\n';
    contents += factoryReportLine(report) + "\n";
    const AtomicWriteResult written = writeFileAtomically(path, contents);
    result.ok = written.ok;
    result.error = written.error;
    return result;
}
