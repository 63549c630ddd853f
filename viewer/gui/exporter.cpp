/*
 * Implements the exports and the windowless command-line run. Arguments are parsed into
 * ExportOptions. runCommandLineExport then loads the file through a Loader, using the settings
 * store of the current directory. When --from or --to is given, it narrows to that period with a
 * zoom load. It writes CSV, PNG and PDF in that order and stops at the first failure. CSV and PNG
 * are built in memory and written atomically by writeWhole, while the PDF is printed to a
 * temporary file and renamed into place.
 */
#include "exporter.h"

#include <QBuffer>
#include <QDir>
#include <cstdio>
#include <sstream>

#include "filepass.h"
#include "filesettings.h"
#include "loader.h"
#include "platform/atomic_file.h"
#include "plotpainter.h"
#include "programnames.h"
#include "texts.h"

namespace vorn::viewer {
namespace {

// The error code from the atomic write is turned into text with strerror.
bool writeWhole(const std::string& out, std::string_view bytes, std::string& error) {
    AtomicWriteResult r = writeFileAtomically(out, bytes);
    if (!r.ok) error = vdText("VdErrWrite") + " " + out + ": " + std::strerror(r.error);
    return r.ok;
}

}  // namespace

bool parseExportArguments(const QStringList& args, std::string& dataFile, ExportOptions& o, std::string& error) {
    // Index 0 is the program name. A value is always the next argument, whatever it looks like, so
    // "--to --from" sets to to "--from".
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        if (!a.startsWith(QStringLiteral("--"))) {
            // A second bare argument is an error, because only one data file is accepted.
            if (!dataFile.empty()) {
                error = vdFormat("VdOneFile", a.toUtf8().constData());
                return false;
            }
            dataFile = stripQuotes(a.toStdString());
            continue;
        }
        std::string* target = a == QStringLiteral("--export-csv")   ? &o.csv
                              : a == QStringLiteral("--export-png") ? &o.png
                              : a == QStringLiteral("--export-pdf") ? &o.pdf
                              : a == QStringLiteral("--from")       ? &o.from
                              : a == QStringLiteral("--to")         ? &o.to
                                                                    : nullptr;
        if (!target) {
            error = vdFormat("VdBadOption", a.toUtf8().constData());
            return false;
        }
        if (i + 1 >= args.size()) {
            error = vdFormat("VdNoValue", a.toUtf8().constData());
            return false;
        }
        *target = args[++i].toStdString();
    }
    return true;
}

bool exportCsvFile(const std::string& out, const DataFileState& data, const ColumnList& columns, TimeStamp from,
                   TimeStamp to, std::string& error) {
    std::ostringstream s;
    // The whole CSV is built in memory first, so a failing exportCsv leaves the target untouched.
    if (exportCsv(data, columns, from, to, s, error) < 0) return false;
    return writeWhole(out, s.str(), error);
}

bool exportPngFile(const std::string& out, const QImage& image, std::string& error) {
    QByteArray bytes;
    // Encoding into a buffer lets a PNG failure be reported before the target is touched.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        error = vdFormat("VdErrPng", out.c_str());
        return false;
    }
    return writeWhole(out, std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
}

bool exportPdfFile(const std::string& out, const PrintRequest& request, std::string& error) {
    // The printer writes a file of its own beside the target, which is then renamed into place.
    const std::string temp = out + ".tmp-pdf";
    bool ok;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(temp));
        printer.setDocName(QString::fromStdString(request.bareName));
        printer.setPageLayout(request.page);
        ok = printPage(printer, request, error);
    }
    // A missing file fails with printPage's message when it gave one. A present file is renamed
    // even when printPage returned false, and that false is returned afterwards.
    if (!QFile::exists(QString::fromStdString(temp))) {
        if (error.empty()) error = vdText("VdErrWrite") + " " + out;
        return false;
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0) {
        std::remove(temp.c_str());
        error = vdText("VdErrWrite") + " " + out + ": " + std::strerror(errno);
        return false;
    }
    return ok;
}

int runCommandLineExport(const std::string& programPath, const std::string& dataFile, const ExportOptions& o) {
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 1;
    };
    if (dataFile.empty()) return fail(vdText("VdNoFile"));
    const ProgramNames names = deriveProgramNames(programPath);
    const std::string here = QDir::currentPath().toStdString();
    // Settings come from lowerName + ".ini" in the current directory, e.g. "vorndata.ini".
    SettingsStore settings(here + "/" + names.lowerName + ".ini", names.lowerName, here);
    const std::string path = QFileInfo(QString::fromStdString(dataFile)).absoluteFilePath().toStdString();
    LoaderSinks sinks;
    sinks.applySettings = [&](const std::string& p, ColumnList& c, PlotOptions& opt) { settings.apply(p, c, opt); };
    Loader loader(sinks);
    // A file that cannot be read ends the export; a file without data exports nothing.
    if (!loader.fullLoad(path)) {
        const std::string& status = loader.state().statusText;
        // Only the open and memory errors are matched by their status text; any other status lets
        // the run continue with the loader's state.
        if (status == vdFormat("VdErrOpen", path.c_str()) || status == vdText("VdErrMemory")) return fail(status);
    }
    DataFileState data = loader.state();
    // Without --from and --to, the CSV covers the first to the last data time and the page shows
    // the full period.
    TimeStamp from = data.first, to = data.last;
    ViewState view;
    view.viewStart = data.fullStart;
    view.viewSpan = data.fullSpan;
    if (!o.from.empty() && !parseTimeArgument(o.from, data.dateOrder, from))
        return fail(vdFormat("VdBadDate", o.from.c_str()));
    if (!o.to.empty() && !parseTimeArgument(o.to, data.dateOrder, to)) return fail(vdFormat("VdBadDate", o.to.c_str()));
    // to == from passes and gives a zero-length period.
    if (to < from) return fail(vdFormat("VdEmptyPeriod", o.from.c_str(), o.to.c_str()));
    if (!o.from.empty() || !o.to.empty()) {
        view.viewStart = from;
        view.viewSpan = to - from;
        // A zoom load only follows a completed scan, and the state is re-read either way so that
        // the exports see the loader's latest data.
        if (data.scanned) loader.zoomLoad(view.viewStart, view.viewSpan);
        data = loader.state();
    }
    view.viewMiddle = view.viewStart + view.viewSpan / 2;
    std::string error;
    if (!o.csv.empty() && !exportCsvFile(o.csv, data, data.columns, from, to, error)) return fail(error);
    PrintRequest r;
    r.data = &data;
    r.columns = &data.columns;
    r.options = data.options;
    r.view = view;
    r.bareName = bareFileName(path);
    if (!o.png.empty()) {
        // error is checked as well as the save result, so a message left by pageImage also ends
        // the run.
        const QImage page = pageImage(r, kExportPngDpi, error);
        if (!error.empty() || !exportPngFile(o.png, page, error)) return fail(error);
    }
    if (!o.pdf.empty() && !exportPdfFile(o.pdf, r, error)) return fail(error);
    return 0;
}

}  // namespace vorn::viewer
