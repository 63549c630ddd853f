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

namespace vorn::viewer {
namespace {

constexpr QSize kExportPlotSize(1000, 600);

bool writeWhole(const std::string& out, std::string_view bytes, std::string& error) {
    AtomicWriteResult r = writeFileAtomically(out, bytes);
    if (!r.ok) error = "erreur ecriture " + out + ": " + std::strerror(r.error);
    return r.ok;
}

}  // namespace

bool parseExportArguments(const QStringList& args, std::string& dataFile, ExportOptions& o, std::string& error) {
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        if (!a.startsWith(QStringLiteral("--"))) {
            if (!dataFile.empty()) {
                error = "un seul fichier de données: " + a.toStdString();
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
            error = "option inconnue: " + a.toStdString();
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "valeur manquante: " + a.toStdString();
            return false;
        }
        *target = args[++i].toStdString();
    }
    return true;
}

bool exportCsvFile(const std::string& out, const DataFileState& data, const ColumnList& columns, TimeStamp from,
                   TimeStamp to, std::string& error) {
    std::ostringstream s;
    if (exportCsv(data, columns, from, to, s, error) < 0) return false;
    return writeWhole(out, s.str(), error);
}

QImage renderPlotImage(QSize size, const DataFileState& data, const ColumnList& columns, const PlotOptions& options,
                       ViewState view) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    PlotPaintInput in;
    in.data = &data;
    in.columns = &columns;
    in.options = options;
    PlotPaintResult result;
    paintPlot(p, size, in, view, result);
    return image;
}

bool exportPngFile(const std::string& out, const QImage& image, std::string& error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        error = "erreur PNG " + out;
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
        ok = printPage(printer, request, error);
    }
    if (!QFile::exists(QString::fromStdString(temp))) {
        if (error.empty()) error = "erreur ecriture " + out;
        return false;
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "erreur ecriture " + out + ": " + std::strerror(errno);
        return false;
    }
    return ok;
}

int runCommandLineExport(const std::string& programPath, const std::string& dataFile, const ExportOptions& o) {
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 1;
    };
    if (dataFile.empty()) return fail("pas de fichier de données");
    const ProgramNames names = deriveProgramNames(programPath);
    const std::string here = QDir::currentPath().toStdString();
    SettingsStore settings(here + "/" + names.lowerName + ".ini", names.lowerName, here);
    const std::string path = QFileInfo(QString::fromStdString(dataFile)).absoluteFilePath().toStdString();
    LoaderSinks sinks;
    sinks.applySettings = [&](const std::string& p, ColumnList& c, PlotOptions& opt) { settings.apply(p, c, opt); };
    Loader loader(sinks);
    if (!loader.fullLoad(path) && loader.state().statusText.rfind("erreur", 0) == 0)
        return fail(loader.state().statusText);
    DataFileState data = loader.state();
    TimeStamp from = data.first, to = data.last;
    ViewState view;
    view.viewStart = data.fullStart;
    view.viewSpan = data.fullSpan;
    if (!o.from.empty() && !parseTimeArgument(o.from, data.dateOrder, from)) return fail("date invalide: " + o.from);
    if (!o.to.empty() && !parseTimeArgument(o.to, data.dateOrder, to)) return fail("date invalide: " + o.to);
    if (to < from) return fail("periode vide: " + o.from + " .. " + o.to);
    if (!o.from.empty() || !o.to.empty()) {
        view.viewStart = from;
        view.viewSpan = to - from;
        if (data.scanned) loader.zoomLoad(view.viewStart, view.viewSpan);
        data = loader.state();
    }
    view.viewMiddle = view.viewStart + view.viewSpan / 2;
    std::string error;
    if (!o.csv.empty() && !exportCsvFile(o.csv, data, data.columns, from, to, error)) return fail(error);
    if (!o.png.empty() &&
        !exportPngFile(o.png, renderPlotImage(kExportPlotSize, data, data.columns, data.options, view), error))
        return fail(error);
    if (!o.pdf.empty()) {
        PrintRequest r;
        r.data = &data;
        r.columns = &data.columns;
        r.options = data.options;
        r.view = view;
        r.bareName = bareFileName(path);
        if (!exportPdfFile(o.pdf, r, error)) return fail(error);
    }
    return 0;
}

}  // namespace vorn::viewer
