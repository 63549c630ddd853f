#include "printpage.h"

#include <QFontMetrics>
#include <QPainter>
#include <cinttypes>
#include <cstdio>

#include "filepass.h"
#include "plotpainter.h"

namespace vorn::viewer {
namespace {

QFont printerFont(int points, int dpi) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(1, points * dpi / 72));
    return f;
}

}  // namespace

std::string printTitle(const PrintRequest& r) {
    if (!r.data || r.data->lineCount == 0) return "0 lignes de données";
    char buf[300];
    std::snprintf(buf, sizeof buf, "%s: %" PRId64 " lignes de %s à %s", r.bareName.c_str(), r.data->lineCount,
                  formatTimeLong(r.view.viewStart, r.data->hasMilliseconds).c_str(),
                  formatTimeLong(r.view.viewStart + r.view.viewSpan, r.data->hasMilliseconds).c_str());
    return buf;
}

bool printPage(QPrinter& printer, const PrintRequest& r, std::string& error) {
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer)) {
        error = "erreur imprimante";
        return false;
    }
    const int X = printer.logicalDpiX(), Y = printer.logicalDpiY();
    const int W = printer.width(), H = printer.height();
    p.fillRect(QRect(0, 0, W, H), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The plot in print form, inside the frame.
    PlotPaintInput in;
    DataFileState data = r.data ? *r.data : DataFileState{};
    in.columns = r.columns;
    in.options = r.options;
    in.options.background = 0;  // white paper
    in.print = true;
    in.margins = {X * 6 / 10, X * 6 / 10, Y * 6 / 10, Y * 6 / 10, Y / 2};
    in.fontPixels = 10 * X / 72;
    ViewState view = r.view;
    bool ok = true;
    if (r.data && r.columns && r.data->scanned) {
        // The layout first (a paint without curves), then the file pass for its pixel columns.
        QFont font = plotFont();
        font.setPixelSize(in.fontPixels);
        const PlotLayout l = plotLayout(QFontMetrics(font, &printer), QSize(W, H), in);
        data.overview = r.data->overview;
        data.zoom = readPixelTable(*r.data, *r.columns, l, view, error);
        ok = data.zoom != nullptr;
        data.overview = nullptr;              // the page shows the file's lines only
        data.fullStart = data.fullSpan = -1;  // never the full period: no zoom request matters here
    }
    in.data = &data;
    PlotPaintResult result;
    paintPlot(p, QSize(W, H), in, view, result);

    // The frame, the title over its top edge and the footer.
    p.setPen(QPen(Qt::black, std::max(1, X / 96)));  // a line of 3/4 point
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRect(QPoint(X / 2, Y / 2), QPoint(W - X / 2, H - Y / 2)), X / 8, Y / 8);
    auto centred = [&](const QString& text, const QFont& font, QPoint at) {
        p.setFont(font);
        const QFontMetrics fm(font, &printer);
        const int w = fm.horizontalAdvance(text + QStringLiteral("ww")), h = fm.height();
        p.fillRect(QRect(at.x() - w / 2, at.y() - h / 2, w, h), Qt::white);
        p.setPen(Qt::black);
        p.drawText(QRect(at.x() - w / 2, at.y() - h / 2, w, h), Qt::AlignCenter, text);
    };
    centred(QString::fromUtf8(printTitle(r).c_str()), printerFont(10, X), QPoint(W / 2, Y / 2));
    centred(QString::fromLatin1(kMakerWebAddress), printerFont(6, X), QPoint(3 * W / 4, H - Y / 2));
    p.end();
    return ok;
}

}  // namespace vorn::viewer
