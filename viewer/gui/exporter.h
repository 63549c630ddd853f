// Exports of the period shown: CSV (the data lines inside it), PNG (the plot as on screen) and
// PDF (the printed page), from the File menu or from the command line
//   VornData FILE [--export-csv OUT] [--export-png OUT] [--export-pdf OUT] [--from T] [--to T]
// which loads the file, writes what was asked without a window and ends (0, or 1 with a message
// on the error output). Every file is written whole through a temporary file beside it.
#pragma once

#include <QImage>
#include <QSize>
#include <QStringList>
#include <string>

#include "printpage.h"

namespace vorn::viewer {

struct ExportOptions {
    std::string csv, png, pdf, from, to;
    bool any() const { return !csv.empty() || !png.empty() || !pdf.empty(); }
};

// Reads the options after the program name; false with `error` for an unknown or incomplete one.
bool parseExportArguments(const QStringList& args, std::string& dataFile, ExportOptions& options, std::string& error);

bool exportCsvFile(const std::string& out, const DataFileState& data, const ColumnList& columns, TimeStamp from,
                   TimeStamp to, std::string& error);
// The PNG export is the printed page at this resolution.
constexpr int kExportPngDpi = 96;
bool exportPngFile(const std::string& out, const QImage& image, std::string& error);
bool exportPdfFile(const std::string& out, const PrintRequest& request, std::string& error);

// The command-line run: the exit status.
int runCommandLineExport(const std::string& programPath, const std::string& dataFile, const ExportOptions& options);

}  // namespace vorn::viewer
