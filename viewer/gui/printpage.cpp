#include "printpage.h"

#include <QFontMetrics>
#include <QPainter>
#include <cinttypes>
#include <cstdio>

#include "colours.h"
#include "filepass.h"
#include "plotpainter.h"
#include "texts.h"

namespace vorn::viewer {
namespace {

constexpr int kScreenDpi = 96;  // the unit the plot is drawn in: a screen pixel

QFont printerFont(int points, int dpi) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(1, points * dpi / 72));
    return f;
}

// The names of the visible columns in a row from `at` (its left end, the text's middle), each
// after a short sample of its curve in its colour and line width.
void paintLegendNames(QPainter& p, const ColumnList& columns, const PlotOptions& options, QPoint at) {
    const QFont font = plotFont();
    p.setFont(font);
    const QFontMetrics fm(font, p.device());
    int x = at.x();
    for (const ColumnRecord& c : columns) {
        if (!columnVisible(c, options)) continue;
        const QColor colour = toQColor(curveColour(c.colour));
        const int penWidth = c.lineStyle <= 4 ? c.lineStyle + 1 : c.lineStyle - 4;
        p.setPen(QPen(colour, penWidth, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(x, at.y(), x + 20, at.y());
        p.setPen(Qt::black);
        const QString name = QString::fromLatin1(c.name.c_str());
        p.drawText(QPoint(x + 24, at.y() + (fm.ascent() - fm.descent()) / 2), name);
        x += 24 + fm.horizontalAdvance(name) + 16;
    }
}

}  // namespace

std::string printTitle(const PrintRequest& r) {
    if (!r.data || r.data->lineCount == 0) return vdText("VdNoData");
    return vdFormat("VdPrintTitle", r.bareName.c_str(), std::to_string(r.data->lineCount).c_str(),
                    formatTimeLong(r.view.viewStart, r.data->hasMilliseconds).c_str(),
                    formatTimeLong(r.view.viewStart + r.view.viewSpan, r.data->hasMilliseconds).c_str());
}

bool paintPage(QPainter& p, QSize page, int X, int Y, const PrintRequest& r, std::string& error) {
    const int W = page.width(), H = page.height();
    p.fillRect(QRect(0, 0, W, H), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The plot in print form, inside the frame, in screen pixels scaled to the printer: a pixel
    // column of the plot is one of the screen's, so its curves join as they do on screen.
    const double scale = X / double(kScreenDpi);
    const QSize logical(int(W / scale), int(H / scale));
    const int lx = kScreenDpi, ly = kScreenDpi * Y / X;  // a logical inch across and down
    PlotPaintInput in;
    DataFileState data = r.data ? *r.data : DataFileState{};
    in.columns = r.columns;
    in.options = r.options;
    in.options.background = 0;  // white paper
    in.print = true;
    // Under the plot: the time labels, then a line of the legend's names.
    in.margins = {lx * 6 / 10, lx * 6 / 10, ly * 6 / 10, ly * 6 / 10 + ly / 5, ly / 2};
    ViewState view = r.view;
    bool ok = true;
    p.save();
    p.scale(scale, scale);
    if (r.data && r.columns && r.data->scanned) {
        // The layout first (a paint without curves), then the file pass for its pixel columns.
        const PlotLayout l = plotLayout(QFontMetrics(plotFont(), p.device()), logical, in);
        data.overview = r.data->overview;
        data.zoom = readPixelTable(*r.data, *r.columns, l, view, error);
        ok = data.zoom != nullptr;
        data.overview = nullptr;              // the page shows the file's lines only
        data.fullStart = data.fullSpan = -1;  // never the full period: no zoom request matters here
    }
    in.data = &data;
    PlotPaintResult result;
    paintPlot(p, logical, in, view, result);
    if (r.columns)
        paintLegendNames(p, *r.columns, in.options, QPoint(lx * 6 / 10, logical.height() - ly * 6 / 10 - ly / 10));
    p.restore();

    // The frame, the title over its top edge and the footer.
    p.setPen(QPen(Qt::black, std::max(1, X / 96)));  // a line of 3/4 point
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRect(QPoint(X / 2, Y / 2), QPoint(W - X / 2, H - Y / 2)), X / 8, Y / 8);
    auto centred = [&](const QString& text, const QFont& font, QPoint at) {
        p.setFont(font);
        const QFontMetrics fm(font, p.device());
        const int w = fm.horizontalAdvance(text + QStringLiteral("ww")), h = fm.height();
        p.fillRect(QRect(at.x() - w / 2, at.y() - h / 2, w, h), Qt::white);
        p.setPen(Qt::black);
        p.drawText(QRect(at.x() - w / 2, at.y() - h / 2, w, h), Qt::AlignCenter, text);
    };
    centred(QString::fromUtf8(printTitle(r).c_str()), printerFont(10, X), QPoint(W / 2, Y / 2));
    centred(QString::fromLatin1(kMakerWebAddress), printerFont(6, X), QPoint(3 * W / 4, H - Y / 2));
    return ok;
}

bool printPage(QPrinter& printer, const PrintRequest& r, std::string& error) {
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer)) {
        error = vdText("VdErrPrinter");
        return false;
    }
    const bool ok =
        paintPage(p, QSize(printer.width(), printer.height()), printer.logicalDpiX(), printer.logicalDpiY(), r, error);
    p.end();
    return ok;
}

QImage pageImage(const PrintRequest& r, int dpi, std::string& error) {
    const QSize page = r.page.fullRectPixels(dpi).size();
    QImage image(page, QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dpi / 0.0254));
    image.setDotsPerMeterY(int(dpi / 0.0254));
    QPainter p(&image);
    paintPage(p, page, dpi, dpi, r, error);
    return image;
}

}  // namespace vorn::viewer
